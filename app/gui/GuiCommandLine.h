// The command line of frostmark and frostmark-demo: [--language en|ru]
// [-h | --help] [-V | --version] [REPORT], beside the options Qt takes itself.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "app/Texts.h"

namespace fm {

// What the command line asks for once Qt has taken its own options out.
struct GuiCommandLine {
  int language = kEnglish;
  std::string report;  // a report to validate (the bytes given), or empty
};

// -h/--help or -V/--version among the options: answered before the window
// system is needed, so that they work without a display too.
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest FindInfoRequest(int argc, char** argv);

// The REPORT operand as the bytes it was given.
std::string ReportOperand(int argc, char** argv);

// [--language en|ru] [REPORT]; false with a message for anything else.
bool ParseCommandLine(const QStringList& arguments, GuiCommandLine& line, QString& error);

}  // namespace fm
