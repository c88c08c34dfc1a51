// Usage and version texts of frostmark-cli. The whole program's help and each
// command's are put together from the same pieces, so they never disagree.
#include "cli/Usage.h"

#include <iostream>

#include "cli/ExitStatus.h"
#include "platform/DataFolders.h"
#include "platform/SaveFile.h"
#include "resources/Version.h"

namespace fm::cli {

namespace {

// The raw string opens with a line break, so the paragraph stands off from the synopses that
// UsageHelp puts before it. It ends with a single line break, and the blank line before
// "Commands:" comes from the title UsageHelp adds next.
constexpr std::string_view kIntroduction = R"(
Reads a Frostmark-MU temperature indicator and saves its sealed one-page PDF
report, or checks that report files still carry a matching seal. The seal is a
CRC-32 of the file: it detects accidental change (a damaged download, a
truncated copy, an edited byte), not a deliberate forgery, as anyone can
compute it. Options and operands may come in any order after the command;
"--" ends the options. Every message on standard error starts with
"frostmark-cli: "; names from outside (files, USB strings) are printed with
their control characters escaped, so that none can fake a line.
)";

// Every command's piece must begin the same way: an empty line, then one title line, then the
// text. UsageHelp cuts exactly those two lines off, while CommandUsageText prints them. The text
// may hold quotes freely, but a closing parenthesis directly followed by a quote would end the raw
// string early.
constexpr std::string_view kValidateCommand = R"(
Commands:
  validate FILE...  For each FILE print "FILE: Validation successfull!" or
                    "FILE: The report is invalid!" on standard output and, for
                    an invalid one, the reason on standard error: not found,
                    not a regular file, permission denied, read error, no
                    seal, seal does not match, larger than any report, cannot
                    write to the temporary folder, signature does not match:
                    WHY (among them "the document's structure cannot be
                    read", and "the document was changed after it was
                    signed: WHAT" for an update after a signature that is
                    not a long-term one, a DSS or a document timestamp:
                    WHAT names the page, catalog, form, trailer, document
                    information, annotation, object, freed object, object
                    or cross-reference stream, DSS or stray bytes it
                    changed), and with --require-signature not signed,
                    signer not trusted: WHY. A file that is no PDF holds no
                    signature. FILE "-" is standard input (a pipe or a
                    redirected file), read in constant memory and copied to
                    the temporary folder ($TMPDIR): more than 16 MiB is
                    larger than any report and is not read on.
                    For a signed report the signature's state follows on a
                    line of its own, "FILE: Signature trusted", "FILE:
                    Signature NOT trusted: WHY" or "FILE: Signature BROKEN:
                    WHY" (the report was changed after it was signed: it is
                    invalid, whatever the seal says); then "FILE: Signer:
                    "SUBJECT"" (quoted, anything that could pass for these
                    words escaped), the certificate's SHA-256 fingerprint
                    and signing time, for a timestamped one "FILE: valid
                    when timestamped at TIME by "TSA"" (the certificate was
                    judged at that trusted time: the earliest of its
                    signature timestamp and the document timestamps after
                    it) or why its timestamp does not count, and for a trusted one the certificate that
                    made it trusted.
)";
// ReportDescription appends the platform's text straight after this one, so the last line has to
// keep its line break or the two would run together.
constexpr std::string_view kReportCommand = R"(
Commands:
  report            Find the indicator (the first one, the one given with
                    --device, or the simulated one), read it, compose, seal
                    and save the report; print the saved path on standard
                    output (exactly as saved to a pipe or a file, escaped on
                    a terminal). Without --output the report is saved in the
                    current folder under its proposed name (the report number)
                    plus ".pdf". A report from a simulated indicator is marked
                    as such. With a signing identity set up (see signing) the
                    report is also signed; an identity that cannot be used is
                    an error (status 7), never an unsigned report.
)";
// In the whole help the next command's entry follows directly, so a piece ends with exactly one
// line break: none would join two entries on one line, two would leave a gap in the list.
constexpr std::string_view kDumpCommand = R"(
Commands:
  dump              Read the indicator's three blocks and print them decoded:
                    identity, times in UTC and in local time, the settings,
                    every zone in use with its limit, counter type,
                    allowances, counters and verdict, and the raw blocks as
                    hex. An indicator that was never started is still dumped,
                    without a verdict.
)";
// The text sends the reader to the Folders section, which CommandUsageText adds only while
// names_folders is true in the command's row.
constexpr std::string_view kSigningCommand = R"(
Commands:
  signing ACTION    This user's signing identity, with which every report is
                    signed (a PDF signature every PDF reader checks; the seal
                    still covers every byte). create: a new ECDSA P-256 key
                    and a self-signed certificate for --subject; import: the
                    key and certificates of an organisation's PKCS#12 file
                    (the passphrase asked on the terminal, or read with
                    --passphrase-file); show: subject, validity and SHA-256
                    fingerprint; export-certificate: the certificate as PEM,
                    for auditors to trust; set: change what is kept beside
                    the identity (--timestamp-url); remove: forget the
                    identity. The Folders section says where it is kept. A
                    time-stamping authority that does not answer never
                    costs a report: it is saved signed without a timestamp,
                    status 0, and a message on standard error says so.
)";
// The closing pointer to the help of report relies on ReportDescription, which appends what a
// replaced file keeps; that part is not in kReportCommand itself.
constexpr std::string_view kTimestampCommand = R"(
Commands:
  timestamp REPORT...
                    Add a timestamp to each signed REPORT, so that it stays
                    trusted after its signer's certificate ends: a document
                    timestamp from the time-stamping authority (--timestamp-url,
                    else the signing identity's) and the certificates a
                    validator needs, appended after the signature; the seal
                    still covers every byte. For a report signed without a
                    timestamp (made while the authority could not be reached),
                    and again before the last timestamp's authority certificate
                    ends (a renewal). Prints "REPORT: timestamped at TIME by
                    "TSA"" for each; a report that is invalid or not signed,
                    or that the authority gives no timestamp for, is left as
                    it was, and why is on standard error. The new file takes
                    the old one's place only once it is complete, and keeps
                    what a file report replaces keeps (see report --help).
)";
// The title is needed here too, although a command with command_operand set is answered with the
// whole help: UsageHelp cuts the first two lines of each piece without looking at what they say.
constexpr std::string_view kHelpCommand = R"(
Commands:
  help [COMMAND]    Print this text, or the help of COMMAND, and exit.
)";

std::string Synopsis(const CliCommand& command) {
  // Built from the options table and the command's bit in it, so a new option reaches the synopsis
  // without an edit here.
  return cmdline::Synopsis(CliTable(), CliCommandSet(command));
}

// The options of a command, those it shares with the program itself aside.
std::vector<const cmdline::Option*> CommandOptions(const CliCommand& command) {
  // Holds pointers to the options, not copies, so the result is good only as long as the options
  // themselves; their order is the one OptionsOf gives.
  std::vector<const cmdline::Option*> options;
  for (const cmdline::Option* option : cmdline::OptionsOf(CliTable(), CliCommandSet(command))) {
    // commands is a set of bits. An option that carries both kBeforeCommand and this command's bit
    // is dropped, because both callers list the kBeforeCommand options themselves and it would
    // otherwise appear twice.
    if ((option->commands & cmdline::kBeforeCommand) == 0) options.push_back(option);
  }
  return options;
}

// The numbers are plain text, not built from constants such as kExitOk, so a status that changes
// or is added has to be edited here as well. The leading empty line parts the list from the
// folders or options before it.
constexpr std::string_view kExitStatus = R"(
Exit status:
  0   done (validate: every file is valid; report: saved; dump: printed;
      timestamp: every file timestamped)
  1   device error: the indicator's configuration or counters could not be read
  2   communication error: the indicator did not answer
  3   no indicator found (or none with the serial given to --device)
  5   validate: a file is not a valid report; timestamp: a file is not a valid
      signed report (and no other failed)
  6   report: the indicator was never started
  7   report: the file could not be written, or would replace a file without
      --force; report and signing: the signing identity cannot be used;
      signing: the identity could not be stored, or one is set up already;
      timestamp: no timestamp was made for a file, or it could not be written
  64  the command line is wrong (also a scenario file, a PKCS#12 file or a
      passphrase that cannot be used, or no signing identity set up;
      timestamp: no time-stamping authority given or set)
  70  an internal error ended the command (its message follows "frostmark-cli:")
  74  the output could not be written (standard output closed or full)
)";

}  // namespace

// These functions take no arguments and return a std::string so that each fits the describe
// pointer of CliCommand.
std::string ValidateDescription() { return std::string(kValidateCommand); }
// What a replaced file keeps is the platform's.
std::string ReportDescription() {
  return std::string(kReportCommand) + std::string(ReplacedFileHelp());
}
std::string DumpDescription() { return std::string(kDumpCommand); }
std::string SigningDescription() { return std::string(kSigningCommand); }
std::string TimestampDescription() { return std::string(kTimestampCommand); }
std::string HelpDescription() { return std::string(kHelpCommand); }

cmdline::HelpText UsageHelp() {
  // Filled in order: the head, which grows below, the option groups, still empty, and the closing
  // text. The folders are always in the whole help, whatever names_folders says for single
  // commands.
  cmdline::HelpText help{"Usage:\n", {}, DataFoldersHelp() + std::string(kExitStatus)};
  // Nothing is put between the synopses, so each has to bring its own line end.
  for (const CliCommand& command : CliCommands()) help.head += Synopsis(command);
  help.head += kIntroduction;
  // One "Commands:" list: each command's piece carries the title for its own help.
  help.head += "\nCommands:\n";
  for (const CliCommand& command : CliCommands()) {
    // Called without a null test: every row of the table must set describe, though its default is
    // null.
    const std::string description = command.describe();
    // The search starts at 1 to pass the leading line break. For "\nCommands:\n  dump" it finds
    // the break at 10, and the text is taken from 11, "  dump". With no second line break, npos +
    // 1 wraps to 0 and the piece would go in whole, title included.
    help.head += description.substr(description.find('\n', 1) + 1);
  }
  // The group without a title comes first: the options that may stand before a command.
  help.options.push_back({{}, cmdline::OptionsOf(CliTable(), cmdline::kBeforeCommand)});
  for (const CliCommand& command : CliCommands()) {
    // A command whose operand is another command gets no group of its own; CommandUsageText
    // answers it with this whole text. An option belonging to it alone would therefore not be
    // listed.
    if (command.row.command_operand) continue;
    // The title is made from the row's name, for example "For validate".
    help.options.push_back({"For " + std::string(command.row.name), CommandOptions(command)});
  }
  return help;
}

std::string UsageText() { return cmdline::RenderHelp(UsageHelp()); }

std::string CommandUsageText(const CliCommand* command) {
  // The null test has to come first, as the second condition reads through the pointer.
  if (command == nullptr || command->row.command_operand) return UsageText();
  // One flat list without titles, unlike UsageHelp: the shared options first, then the command's
  // own. CommandOptions has already left out the shared ones, so none is repeated.
  std::vector<const cmdline::Option*> options =
      cmdline::OptionsOf(CliTable(), cmdline::kBeforeCommand);
  for (const cmdline::Option* option : CommandOptions(*command)) options.push_back(option);
  // Empty when the command does not use the data folders, and the exit statuses then follow the
  // options directly.
  const std::string folders = command->names_folders ? DataFoldersHelp() : std::string();
  // The description goes in uncut, so its "Commands:" title heads the single entry.
  return cmdline::RenderHelp({"Usage:\n" + Synopsis(*command) + command->describe(),
                              {{{}, options}},
                              folders + std::string(kExitStatus)});
}

// Has the signature of CliCommand::run; the error stream stays unnamed because nothing is reported
// here. help_topic is already a row of the table or null, so no unknown name can arrive.
int HelpCommand(const CommandLine& line, std::ostream&) {
  std::cout << CommandUsageText(line.help_topic);
  return kExitOk;
}

// Brings its own line end, so it can be printed as it stands.
std::string VersionText() { return std::string("frostmark-cli ") + kVersionText + "\n"; }

}  // namespace fm::cli
