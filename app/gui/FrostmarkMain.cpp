// frostmark: the report utility with the real indicator on the USB bus.
#include "app/gui/GuiStartup.h"
#include "cmdline/GuiUsage.h"
#include "device/HidapiBus.h"

int main(int argc, char** argv) {
  fm::HidapiBus hid;
  return fm::RunGui(argc, argv, &hid, {"frostmark", fm::GuiUsageText()});
}
