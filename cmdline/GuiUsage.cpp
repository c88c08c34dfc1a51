// Usage and version texts of frostmark and frostmark-demo, and the options
// table they are made from.
#include "cmdline/GuiUsage.h"

#include <array>

#include "cmdline/GuiCommandLine.h"
#include "resources/Languages.h"
#include "resources/Version.h"

namespace fm {
namespace {

using cmdline::Fill;
using cmdline::kBeforeCommand;
using cmdline::Option;

// The two programs take the same options.
constexpr std::array kOptions = {
    Option{.name = "language",
           .value_name = kLanguageValueName,
           .commands = kBeforeCommand,
           .help = "The language of the window, the messages and the report;\n"
                   "without it, the language of the environment (Russian\n"
                   "gives ru, any other language en).",
           .values = kLanguageValues,
           .field = Fill<&GuiCommandLine::language>()},
    Option{.name = "pick",
           .commands = kBeforeCommand,
           .help = "Ask for the reports to validate with the open-file\n"
                   "dialog (the menu's \"Validate a report...\").",
           .field = Fill<&GuiCommandLine::pick>(),
           .conflict = {{}, {}, "asks for the reports: it takes no REPORT"}},
    Option{.name = "help",
           .letter = 'h',
           .commands = kBeforeCommand,
           .help = "Print this text and exit.",
           .field = Fill<&GuiCommandLine::help>(),
           .ends_scan = true},
    Option{.name = "version",
           .letter = 'V',
           .commands = kBeforeCommand,
           .help = "Print the version and exit.",
           .field = Fill<&GuiCommandLine::version>(),
           .ends_scan = true},
};
// The synopsis is the rule as well as the text: RuleOf reads the brackets as "may be left out" and
// the dots as "any number". A change to this string therefore changes what the parser accepts, not
// only what the help shows.
constexpr cmdline::Operands kOperands{"[REPORT...]", Fill<&GuiCommandLine::reports>()};

// Starts with a line end, because RenderHelp puts it straight after the last option's line and the
// blank line has to come from here. The numbers repeat GuiExitStatus by hand, so the two must be
// changed together.
constexpr std::string_view kExitStatus = R"(
Exit status:
  0   the program ran; its result was shown in a message
  64  the command line is wrong (without a terminal, said in a message box)
  69  no display to show the window on (over SSH, from a service): one line
      on stderr says so; frostmark-cli validate FILE checks a report there
  74  --help or --version could not be written (standard output closed or full)
)";

// The description has to begin with a line end to stand apart from the synopsis. The one group has
// no title, so its options follow "Options:" directly. The group's Option pointers outlive the
// temporary table, so the rows must stay in static storage, as kOptions is.
cmdline::HelpText Help(std::string_view program, const char* description) {
  return {"Usage:\n" + cmdline::Synopsis(GuiTable(program), kBeforeCommand) + description,
          {{{}, cmdline::OptionsOf(GuiTable(program), kBeforeCommand)}},
          std::string(kExitStatus)};
}

}  // namespace

// With no commands in the table, CommandOf finds none, and Synopsis and ParseInto use the operands
// given here. The text behind program must outlive the table and end in a zero byte: ScanOptions
// passes its data pointer to getopt_long as argv[0].
cmdline::ProgramTable GuiTable(std::string_view program) {
  return {program, {}, kOptions, kOperands};
}

cmdline::HelpText GuiHelp() {
  return Help("frostmark", R"(
Without REPORT: finds the Frostmark-MU temperature indicator that is plugged
in, reads it, composes its sealed one-page PDF report and saves it under the
name chosen in the save dialog. With REPORT (dropped on the program, or
chosen with --pick): checks each PDF file's seal and says whether it is
valid. The seal is a CRC-32 checksum: it detects accidental
change, not a deliberate forgery.
)");
}

// Only the program name and the description differ from GuiHelp: options, operands and exit
// statuses are shared. What both descriptions say of the seal has to be changed in both.
cmdline::HelpText DemoHelp() {
  return Help("frostmark-demo", R"(
The desktop program frostmark on a simulated indicator built into it, to see
the whole job work without hardware: reads the simulated indicator, composes
its sealed one-page PDF report and saves it under the name chosen in the save
dialog. With REPORT (or the reports chosen with --pick): checks each PDF
file's seal and says whether it is valid. The seal is a CRC-32 checksum: it
detects accidental change, not a deliberate forgery.
)");
}

std::string GuiUsageText() { return cmdline::RenderHelp(GuiHelp()); }
std::string DemoUsageText() { return cmdline::RenderHelp(DemoHelp()); }

std::string GuiVersionText(const std::string& program) {
  return program + " " + kVersionText + "\n";
}

}  // namespace fm
