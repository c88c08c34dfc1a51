// The data folders on Windows: the identity in the local (never roaming)
// application data folder, sealed for this user by DPAPI; trusted
// certificates in the roaming one (this user's) and under ProgramData (the
// machine's). A folder or file counts only when its owner is this user, the
// administrators or the system: ProgramData lets every user add folders and
// files, which are then theirs, so a certificate that an ordinary user put in
// the machine's folder, or the folder itself made by one, is never trusted.
#include "platform/DataFolders.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <aclapi.h>
#include <dpapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "platform/TextConversion.h"
#include "platform/win32/Files.h"

namespace fm {
namespace {

using win32::Handle;

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw EDataFolderError(path + " " + reason);
}

// Goes through errno, so several Windows codes share one text: a sharing violation reads as a
// permission error, for example.
[[noreturn]] void RefuseError(const std::string& path, DWORD error) {
  Refuse(path, "cannot be used: " + std::string(std::strerror(win32::ErrnoOf(error))));
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string result;
  // Without verification the path comes back even when the folder does not exist yet. The buffer
  // has to be freed whether or not the call succeeds; freeing null does nothing.
  if (::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK)
    result = WideToUtf8(path);
  ::CoTaskMemFree(path);
  return result;
}

// An unknown base gives an empty path. Appending rest to it would give "\frostmark\signing", a
// folder at the root of the current drive.
std::string Under(REFKNOWNFOLDERID id, const char* rest) {
  const std::string base = KnownFolder(id);
  return base.empty() ? std::string() : base + rest;
}

struct LocalFreer {
  void operator()(void* p) const { ::LocalFree(p); }
};

// The user this process runs as.
std::unique_ptr<BYTE[]> CurrentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  Handle closer(token);
  // The first query has no buffer and serves only to learn the size. Should it yield none, size
  // stays 0 and the second query fails, which gives null.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  auto buffer = std::make_unique<BYTE[]>(size);
  if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return nullptr;
  return buffer;
}

// The owner is this user, the administrators or the system: nobody else.
void CheckOwner(const std::string& path, PSID owner) {
  const auto user = CurrentUser();
  // The SID points into the buffer that user holds, so user has to outlive the comparison. When
  // the process's user cannot be determined, mine is false and only the administrators or the
  // system pass as owner.
  const bool mine = user && ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid);
  if (mine || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
      ::IsWellKnownSid(owner, WinLocalSystemSid))
    return;
  LPWSTR text = nullptr;
  // Stays as it is when the SID cannot be turned into text; text is then null, which LocalFree
  // accepts.
  std::string name = "someone else";
  if (::ConvertSidToStringSidW(owner, &text)) name = WideToUtf8(text);
  ::LocalFree(text);
  Refuse(path, "belongs to " + name +
                   ", not to you or the administrators: it may have been put there by someone "
                   "else; move it away and set it up again");
}

void CheckOwnerOf(const std::string& path, HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Asks the open handle, not the path, so the answer is about the very object the caller opened,
  // even if the name has since been given to another.
  const DWORD error = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                        nullptr, nullptr, nullptr, &descriptor);
  // owner points into this descriptor, which must therefore stay allocated until CheckOwner is
  // done.
  std::unique_ptr<void, LocalFreer> keep(descriptor);
  if (error != ERROR_SUCCESS) RefuseError(path, error);
  CheckOwner(path, owner);
}

// Opens path itself, never what a link or junction there leads to.
HANDLE OpenOwnEntry(const std::string& path, DWORD access) {
  // READ_CONTROL is what lets CheckOwnerOf read the owner through this handle. Backup semantics
  // are needed to open a folder at all, and the reparse flag opens a link itself.
  return ::CreateFileW(Utf8ToWide(path).c_str(), access | READ_CONTROL, win32::kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

// Checks one folder: false when it does not exist.
bool CheckFolder(const std::string& folder) {
  Handle h(OpenOwnEntry(folder, FILE_READ_ATTRIBUTES));
  if (!h.Valid()) {
    const DWORD error = ::GetLastError();
    // Only a missing folder counts as absent. Another error, such as denied access, throws, so
    // that a folder which exists but cannot be examined is not taken for one that is not there.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    RefuseError(folder, error);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.Get(), &info)) RefuseError(folder, ::GetLastError());
  // Tested before the folder attribute, since a link to a file lacks that attribute and would
  // otherwise be refused with the less telling reason.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    Refuse(folder, "is a link or junction: only a folder of its own is used");
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) Refuse(folder, "is not a folder");
  CheckOwnerOf(folder, h.Get());
  return true;
}

// "C:\x\frostmark\signing" gives "C:\x\frostmark". A path without a separator gives an empty
// string, which the callers take as no parent to handle.
std::string ParentOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

}  // namespace

std::string SigningFolder() { return Under(FOLDERID_LocalAppData, "\\frostmark\\signing"); }

std::string SigningIdentityFile(const std::string& folder) { return folder + "\\identity.dpapi"; }

std::vector<TrustFolder> TrustFolders() {
  std::vector<TrustFolder> folders;
  for (const TrustFolder& folder :
       {TrustFolder{Under(FOLDERID_RoamingAppData, "\\frostmark\\trusted"), DataUse::kUserTrust},
        TrustFolder{Under(FOLDERID_ProgramData, "\\frostmark\\trusted"), DataUse::kMachineTrust}}) {
    // A base folder the system could not name leaves an empty path, and that entry is dropped; the
    // result may hold two folders, one or none.
    if (!folder.path.empty()) folders.push_back(folder);
  }
  return folders;
}

void MakePrivateFolder(const std::string& folder) {
  // The local application data folder is the user's alone; what is made in
  // it inherits that.
  const std::string parent = ParentOf(folder);
  // The result is ignored because the parent usually exists already. If it could not be made,
  // creating the folder below fails too and reports the error. Only these two levels are created.
  if (!parent.empty()) ::CreateDirectoryW(Utf8ToWide(parent).c_str(), nullptr);
  // An existing entry is accepted for now, even a file or a link; CheckDataFolder refuses those
  // next, along with a folder of another owner.
  if (!::CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS)
    RefuseError(folder, ::GetLastError());
  CheckDataFolder(folder, DataUse::kSecret);
}

// False means the folder does not exist; whatever else is wrong throws. The use makes no
// difference here: secrets and trusted certificates get the same checks.
bool CheckDataFolder(const std::string& folder, DataUse) {
  // The folder and the one of ours above it (frostmark): whoever owns that
  // could swap the whole folder.
  if (!CheckFolder(folder)) return false;
  // Called for its exceptions only; the returned value adds nothing once the folder below has been
  // found.
  if (const std::string parent = ParentOf(folder); !parent.empty()) CheckFolder(parent);
  return true;
}

// A missing file gives no value, an empty one an empty string. The attributes, the owner and the
// content all come from one handle, so they belong to the same file even if the name is reused
// meanwhile.
std::optional<std::string> ReadDataFile(const std::string& file, DataUse, std::size_t max) {
  Handle h(OpenOwnEntry(file, GENERIC_READ));
  if (!h.Valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    RefuseError(file, error);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // IsRegularFile fills info, so it has to come first. It lets a link through when the handle is
  // open on the link itself, which is why the reparse attribute is tested as well.
  if (!win32::IsRegularFile(h.Get(), info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    Refuse(file, "is not a regular file");
  CheckOwnerOf(file, h.Get());
  std::string content;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h.Get(), buffer, sizeof buffer, &got, nullptr))
      RefuseError(file, ::GetLastError());
    if (got == 0) break;
    content.append(buffer, got);
    // Checked after each block, so no more than max plus 8192 bytes are held, even if the file
    // grows during the read. With max 10000, a file of 10000 bytes passes after two blocks and one
    // of 10001 is refused.
    if (content.size() > max) Refuse(file, "is too large");
  }
  return content;
}

bool RemoveDataFile(const std::string& file) {
  // Deleting a link removes the link and leaves its target. False tells the caller there was
  // nothing to remove.
  if (::DeleteFileW(Utf8ToWide(file).c_str())) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  RefuseError(file, error);
}

// Lists names without looking at owners; ReadDataFile does that for each file it opens. A folder
// that is missing or cannot be searched gives an empty list, not an exception.
std::vector<std::string> DataFolderFiles(const std::string& folder, std::size_t max) {
  std::vector<std::string> files;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
      files.push_back(folder + "\\" + WideToUtf8(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // Sorted before the cut, because the search order depends on the file system: the same files are
  // then kept on each call. The order is by bytes, so "B.pem" comes before "a.pem".
  std::sort(files.begin(), files.end());
  if (files.size() > max) files.resize(max);
  return files;
}

std::string ProtectKey(std::string_view plain) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  // Without the local-machine flag the data is bound to this user. Forbidding UI makes the call
  // fail where it would otherwise show a prompt.
  if (!::CryptProtectData(&in, L"frostmark signing identity", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
    throw EDataFolderError("the signing identity cannot be protected for this user (DPAPI)");
  // DPAPI allocates the output with LocalAlloc and leaves it to the caller to free.
  std::unique_ptr<void, LocalFreer> keep(out.pbData);
  return std::string(reinterpret_cast<const char*>(out.pbData), out.cbData);
}

std::string UnprotectKey(std::string_view stored) {
  DATA_BLOB in{static_cast<DWORD>(stored.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(stored.data()))};
  DATA_BLOB out{};
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
    throw EDataFolderError(
        "the signing identity was sealed for another user or machine and cannot be opened here");
  std::unique_ptr<void, LocalFreer> keep(out.pbData);
  // Copied first, then the DPAPI buffer is wiped before keep frees it, so the plain key does not
  // linger in released memory. The returned string is a further copy, in the caller's hands.
  std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::SecureZeroMemory(out.pbData, out.cbData);
  return plain;
}

// Under the roaming folder, while SigningFolder is under the local one, so both identity files can
// exist side by side. Empty when the roaming folder is unknown.
std::string LegacyIdentityFile() {
  return Under(FOLDERID_RoamingAppData, "\\frostmark\\signing\\identity.pem");
}

// These paths are written out by hand and have to be kept in step with SigningFolder and
// TrustFolders. The text begins with a line break.
std::string DataFoldersHelp() {
  return R"(
Folders:
  %LOCALAPPDATA%\frostmark\signing
      This user's signing identity, its key sealed by Windows for this user
      on this computer.
  %APPDATA%\frostmark\trusted
      The certificates this user trusts (.pem or .crt files).
  %ProgramData%\frostmark\trusted
      The certificates every user of the computer trusts; they count only
      when an administrator or the system owns them.
  Trusted People
      The Trusted People stores of this user and of the computer: the
      certificates there (an organisation's, deployed by group policy) count
      like those in these folders.
The folders stay when the program is uninstalled.
)";
}

}  // namespace fm
