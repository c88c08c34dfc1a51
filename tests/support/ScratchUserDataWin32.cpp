// Windows: the identity and the user's trust folder live under the known
// folders Local AppData and AppData, which the shell finds through the user's
// "User Shell Folders" values; the test points those at scratch and back.
#include <windows.h>

#include "platform/TextConversion.h"
#include "support/ScratchUserData.h"

namespace fm::test {
namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// A value as stored, unexpanded ("%USERPROFILE%\\AppData\\Local").
std::optional<std::string> ShellFolder(const std::string& name) {
  wchar_t value[MAX_PATH * 2];
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, kShellFolders, Utf8ToWide(name).c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                     &size) != ERROR_SUCCESS)
    return std::nullopt;
  return WideToUtf8(value);
}

void SetShellFolder(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring wide_name = Utf8ToWide(name);
  if (!value) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, wide_name.c_str());
    return;
  }
  const std::wstring wide = Utf8ToWide(*value);
  ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, wide_name.c_str(), REG_EXPAND_SZ,
                    wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

bool ScratchUserData::Possible() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

ScratchUserData::ScratchUserData(const std::filesystem::path& folder) {
  if (!Possible()) return;
  std::filesystem::create_directories(folder);
  for (const char* name : {"Local AppData", "AppData"}) {
    saved_.push_back({name, ShellFolder(name)});
    SetShellFolder(name, WideToUtf8(folder.wstring()));
  }
}

ScratchUserData::~ScratchUserData() {
  for (const auto& [name, value] : saved_) SetShellFolder(name, value);
}

}  // namespace fm::test
