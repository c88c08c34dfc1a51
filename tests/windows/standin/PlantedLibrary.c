/* A library planted beside a program under the name of a system library that
 * is not a KnownDLL (crypt32.dll): loaded, it says so on standard error, and it
 * exports nothing, so a program that imports the real one from its own folder
 * cannot even start. A program that loads system libraries from System32 only
 * never sees it. Test code only. */
// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance, (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    static const char kSaid[] = "PLANTED library loaded\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kSaid, sizeof kSaid - 1, &written, NULL);
  }
  return TRUE;
}
