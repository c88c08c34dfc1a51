// frostmark.exe: the report utility with the real indicator on the USB bus.
#include "app/win32/Win32Startup.h"
#include "cmdline/GuiUsage.h"
#include "device/HidapiBus.h"
#include "platform/ProgramStart.h"

int main() {
  fm::LoadLibrariesFromSystemFolderOnly();
  fm::HidapiBus hid;
  return fm::RunWin32Gui(&hid, {"frostmark", fm::GuiUsageText()});
}
