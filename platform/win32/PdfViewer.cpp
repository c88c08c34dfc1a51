// The PDF viewer on Windows: the shell's "open" for .pdf, unless that would
// start this program (a report handed to it would be validated, not shown).
#include "platform/PdfViewer.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <filesystem>
#include <thread>

#include "platform/TextConversion.h"

namespace fm {
namespace {

// The program the shell opens a PDF with, by its file name; empty when none.
std::wstring PdfHandler() {
  wchar_t program[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  if (::AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_EXECUTABLE, L".pdf", L"open", program,
                          &size) != S_OK) {
    return {};
  }
  return std::filesystem::path(program).filename().wstring();
}

}  // namespace

bool IsOwnDesktopEntry(std::string_view entry) {
  const std::wstring name = Utf8ToWide(entry);
  for (const wchar_t* own : {L"frostmark.exe", L"frostmark-demo.exe"}) {
    if (::CompareStringOrdinal(name.c_str(), -1, own, -1, TRUE) == CSTR_EQUAL) return true;
  }
  return false;
}

bool LaunchPdfViewer(const std::string& path) {
  const std::wstring handler = PdfHandler();
  if (handler.empty() || IsOwnDesktopEntry(WideToUtf8(handler))) return false;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Utf8ToWide(path), error);
  if (error) return false;
  // Greater than 32 when the shell started the viewer.
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", absolute.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

std::future<bool> StartPdfViewer(const std::string& path) {
  std::packaged_task<bool()> task([path] {
    // The shell's verbs may be COM objects: the thread gets its apartment.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const bool launched = LaunchPdfViewer(path);
    if (SUCCEEDED(com)) ::CoUninitialize();
    return launched;
  });
  std::future<bool> result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

}  // namespace fm
