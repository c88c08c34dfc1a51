// frostmark: the report utility with the real indicator on the USB bus.
#include "app/GuiMain.h"

int main(int argc, char** argv) { return fm::RunGui(argc, argv, nullptr); }
