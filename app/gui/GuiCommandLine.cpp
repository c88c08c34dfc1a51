// Reading the GUI programs' command line.
#include "app/gui/GuiCommandLine.h"

#include <QCommandLineParser>
#include <optional>
#include <string_view>

#include "app/Language.h"

namespace fm {

InfoRequest FindInfoRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return InfoRequest::kHelp;
    if (arg == "-V" || arg == "--version") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

// The REPORT operand as the bytes it was given: a file name need not be valid
// in the locale's encoding (one in a legacy code page), and a round trip
// through QString would change it. The parser has checked the syntax by then,
// so options are what begins with "-" before "--", and --language takes the
// next argument when its value is not joined with "=".
std::string ReportOperand(int argc, char** argv) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--language") ++i;
    } else {
      return std::string(arg);
    }
  }
  return {};
}

// [--language en|ru] [REPORT]; false with a message for anything else.
bool ParseCommandLine(const QStringList& arguments, GuiCommandLine& line, QString& error) {
  QCommandLineParser parser;
  const QCommandLineOption language(QStringLiteral("language"),
                                    QStringLiteral("Messages and reports in English or Russian."),
                                    QStringLiteral("en|ru"));
  parser.addOption(language);
  parser.addPositionalArgument(QStringLiteral("REPORT"), QStringLiteral("A report to validate."),
                               QStringLiteral("[REPORT]"));
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return false;
  }
  std::optional<std::string> option;
  if (parser.isSet(language)) option = parser.value(language).toStdString();
  const std::optional<int> chosen = ChooseLanguage(option);
  if (!chosen) {
    error = QStringLiteral("--language is en or ru");
    return false;
  }
  line.language = *chosen;
  return true;
}

}  // namespace fm
