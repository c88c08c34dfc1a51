// frostmark: the report utility with the real indicator on the USB bus.
#include "app/GuiMain.h"
#include "device/HidapiBackend.h"

int main(int argc, char** argv) {
  fm::HidapiBackend hid;
  return fm::RunGui(argc, argv, &hid);
}
