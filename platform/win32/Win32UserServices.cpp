// The system's message box and save dialog.
#include "platform/win32/Win32UserServices.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <filesystem>
#include <vector>

#include "platform/EscapeControl.h"
#include "platform/PdfViewer.h"
#include "platform/TextConversion.h"

namespace fm {
namespace {

// Every window of the program carries this title.
constexpr wchar_t kTitle[] = L"Frostmark-MU";

std::wstring DocumentsFolder() {
  PWSTR folder = nullptr;
  std::wstring result;
  if (::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder) == S_OK) result = folder;
  ::CoTaskMemFree(folder);
  return result;
}

// "Adobe PDF (*.PDF)|*.PDF" as the dialog takes it: the parts ending in a
// null character each, the whole in two.
std::wstring DialogFilter(const std::string& filter) {
  std::wstring wide = Utf8ToWide(filter);
  for (wchar_t& c : wide) {
    if (c == L'|') c = L'\0';
  }
  wide.push_back(L'\0');
  return wide;
}

}  // namespace

void Win32UserServices::ShowBox(const std::wstring& text, UINT icon) {
  ::MessageBoxW(owner_, text.c_str(), kTitle, MB_OK | icon | MB_SETFOREGROUND);
}

void Win32UserServices::ShowMessage(const std::string& text) { ShowBox(Utf8ToWide(text), 0); }

void Win32UserServices::ShowVerdict(const std::string& text, VerdictMark mark,
                                    const std::string& path, const std::string& details) {
  // The name from outside may not add a line.
  std::string below =
      EscapeControl(WideToUtf8(std::filesystem::path(Utf8ToWide(path)).filename().wstring()));
  if (!details.empty()) below += "\n" + details;
  const UINT icon = mark == VerdictMark::kValid     ? MB_ICONINFORMATION
                    : mark == VerdictMark::kCaution ? MB_ICONWARNING
                                                    : MB_ICONERROR;
  ShowBox(Utf8ToWide(text + "\n\n" + below), icon);
}

bool Win32UserServices::ExecuteSaveDialog(TSaveDialog& dialog) {
  const std::wstring proposed = Utf8ToWide(dialog.FileName);
  const std::filesystem::path proposed_path(proposed);
  // A bare proposed name goes into the Documents folder; a path (the dialog
  // shown again after a failed save) stays where it was.
  std::wstring folder;
  std::wstring name = proposed;
  if (proposed_path.has_parent_path()) {
    folder = proposed_path.parent_path().wstring();
    name = proposed_path.filename().wstring();
  } else {
    folder = DocumentsFolder();
  }
  std::vector<wchar_t> file(32768, L'\0');
  name.copy(file.data(), std::min(name.size(), file.size() - 1));
  const std::wstring filter = DialogFilter(dialog.Filter);
  const std::wstring extension = Utf8ToWide(dialog.DefaultExt);

  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = owner_;
  box.lpstrFilter = filter.c_str();
  box.nFilterIndex = 1;
  box.lpstrFile = file.data();
  box.nMaxFile = static_cast<DWORD>(file.size());
  box.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  box.lpstrTitle = kTitle;
  box.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  box.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!::GetSaveFileNameW(&box)) return false;
  dialog.FileName = WideToUtf8(file.data());
  return true;
}

std::vector<std::string> Win32UserServices::ExecuteOpenDialog(const TOpenDialog& dialog) {
  // With several files chosen the buffer holds the folder, then each name,
  // each ending in a null character, and a second null after the last; with
  // one, its whole path.
  std::vector<wchar_t> files(65536, L'\0');
  const std::wstring filter = DialogFilter(dialog.Filter);
  const std::wstring title = Utf8ToWide(dialog.Title);
  const std::wstring folder = DocumentsFolder();
  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = owner_;
  box.lpstrFilter = filter.c_str();
  box.nFilterIndex = 1;
  box.lpstrFile = files.data();
  box.nMaxFile = static_cast<DWORD>(files.size());
  box.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  box.lpstrTitle = title.c_str();
  box.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
              OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  std::vector<std::string> chosen;
  if (!::GetOpenFileNameW(&box)) return chosen;
  const std::wstring first(files.data());
  const wchar_t* name = files.data() + first.size() + 1;
  if (*name == L'\0') {
    chosen.push_back(WideToUtf8(first));
    return chosen;
  }
  for (; *name != L'\0'; name += std::wcslen(name) + 1)
    chosen.push_back(WideToUtf8((std::filesystem::path(first) / name).wstring()));
  return chosen;
}

bool Win32UserServices::OpenDocument(const std::string& path) {
  std::future<bool> launched = StartPdfViewer(path);
  return launched.wait_for(kPdfViewerTimeLimit) == std::future_status::ready && launched.get();
}

}  // namespace fm
