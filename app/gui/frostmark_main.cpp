// frostmark: the report utility with the real indicator on the USB bus.
#include "app/GuiUsage.h"
#include "app/gui/GuiMain.h"
#include "device/HidapiBus.h"

int main(int argc, char** argv) {
  fm::HidapiBus hid;
  return fm::RunGui(argc, argv, &hid, {"frostmark", fm::GuiUsageText()});
}
