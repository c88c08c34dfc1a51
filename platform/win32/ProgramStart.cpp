// Program start on Windows: library search limited to System32, the
// wide-character command line as UTF-8, operands' wildcards expanded as the
// command line wrote them, and the C runtime's standard streams without
// newline translation.
#include "platform/ProgramStart.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/TextConversion.h"

namespace fm {

void LoadLibrariesFromSystemFolderOnly() {
  // For every library loaded from here on. Those the program imports were
  // found by the loader before main ran (mingw's ld 2.40 cannot set the
  // dependent-load flag that would cover them too): they are KnownDLLs, which
  // never come from the program's folder, and the others are loaded on first
  // use (cmake/DelayLoad.cmake), so from here.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

namespace {

// One argument of the raw command line, split as CommandLineToArgvW splits it,
// and whether a "*" or "?" in it stood outside quotes. argv cannot tell: the
// quotes are gone from it.
struct RawArgument {
  std::wstring text;
  bool wildcard = false;
};

std::vector<RawArgument> SplitCommandLine(std::wstring_view line) {
  std::vector<RawArgument> arguments;
  std::size_t i = 0;
  // The program's name: up to the closing quote, or the first blank; no escapes.
  if (i < line.size() && line[i] == L'"') {
    i = line.find(L'"', 1);
    i = i == std::wstring_view::npos ? line.size() : i + 1;
  }
  while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  for (;;) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= line.size()) break;
    RawArgument argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
      if (line[i] == L'\\') {
        std::size_t slashes = 0;
        while (i < line.size() && line[i] == L'\\') ++slashes, ++i;
        if (i < line.size() && line[i] == L'"') {
          // 2n backslashes and a quote: n backslashes, and the quote toggles;
          // 2n + 1: n backslashes and a quote as text.
          argument.text.append(slashes / 2, L'\\');
          if (slashes % 2 == 1) {
            argument.text += L'"';
            ++i;
          }
        } else {
          argument.text.append(slashes, L'\\');
        }
      } else if (line[i] == L'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          argument.text += L'"';  // "" inside quotes: a quote as text
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        if (!quoted && (line[i] == L'*' || line[i] == L'?')) argument.wildcard = true;
        argument.text += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::wstring Upper(std::wstring text) {
  if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// "*" any run of characters, "?" any one; both upper-cased already.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// The names a pattern stands for, with the folder as it was written; none when
// the folder part has wildcards too (Windows programs expand only the last
// component) or nothing matches.
std::vector<std::string> Expand(const std::wstring& operand) {
  const std::size_t cut = operand.find_last_of(L"\\/:");
  const std::wstring folder =
      cut == std::wstring::npos ? std::wstring() : operand.substr(0, cut + 1);
  const std::wstring pattern = Upper(operand.substr(folder.size()));
  std::vector<std::string> names;
  if (folder.find_first_of(L"*?") != std::wstring::npos || pattern.empty()) return names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  std::vector<std::wstring> matches;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Matched against the long name only: FindFirstFile's own pattern also
    // matches 8.3 short names ("*.pdf" would find "x.pdfa").
    if (Matches(pattern, Upper(std::wstring(name)))) matches.emplace_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(matches.begin(), matches.end(), [](const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
  });
  for (const std::wstring& match : matches) names.push_back(WideToUtf8(folder + match));
  return names;
}

}  // namespace

std::vector<std::string> ExpandOperands(const std::vector<std::string>& operands) {
  const std::vector<RawArgument> raw = SplitCommandLine(::GetCommandLineW());
  std::vector<std::string> expanded;
  std::size_t next = 0;  // operands come in the command line's order
  for (const std::string& operand : operands) {
    const std::wstring wide = Utf8ToWide(operand);
    std::size_t at = next;
    while (at < raw.size() && raw[at].text != wide) ++at;
    std::vector<std::string> names;
    if (at < raw.size()) {
      next = at + 1;
      if (raw[at].wildcard) names = Expand(wide);
    }
    if (names.empty()) {
      expanded.push_back(operand);
    } else {
      expanded.insert(expanded.end(), names.begin(), names.end());
    }
  }
  return expanded;
}

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // A console shows the bytes written to it in its own code page (437, 866):
  // while we run it reads them as the UTF-8 they are, and gets its own back
  // when we end.
  static const UINT before = ::GetConsoleOutputCP();
  if (before != 0 && before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    std::atexit([] { ::SetConsoleOutputCP(before); });
  }
}

bool StandardErrorIsTerminal() {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace fm
