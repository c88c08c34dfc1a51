// What a program's entry point takes from the system: where it may load system
// libraries from, its arguments as UTF-8, its operands with wildcards expanded
// where the shell leaves that to it, and standard streams that carry bytes
// unchanged.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <string>
#include <vector>

namespace fm {

// The first call of every main: system libraries loaded later (hidapi loads
// hid.dll and cfgmgr32.dll when it starts; crypt32.dll and comctl32.dll are
// linked to load on first use, cmake/DelayLoad.cmake) come from the system
// folder only, never from the program's own folder or the current one, where
// someone may have put a library of the same name beside a downloaded program.
// Nothing to do on Linux, which never looks beside the program.
void LoadLibrariesFromSystemFolderOnly();

// The arguments after the program's name, as UTF-8. POSIX systems pass them as
// they are; Windows reads its own wide-character command line, so that a name
// in any script arrives whole whatever the ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The operands (a subsequence of ProgramArguments, in order) with wildcards
// expanded the way Windows programs expand them, as the shells of other systems
// do before a program starts: an operand written on the command line without
// quotes around its "*" or "?", in the last component of its path, stands for
// the names in that folder that match it (letter case aside), sorted; one that
// matches nothing stays as it was, and so does every other operand. On POSIX
// systems the shell has expanded them already: they come back unchanged.
std::vector<std::string> ExpandOperands(const std::vector<std::string>& operands);

// Standard input and output in binary mode: a report written to standard
// output, or read from standard input, arrives byte for byte, and lines end in
// "\n" as everywhere; a Windows console shows the UTF-8 written to it as such.
// Nothing to do on POSIX systems.
void UseBinaryStandardStreams();

// Whether standard error is a terminal (a console), where a person reads it.
bool StandardErrorIsTerminal();

}  // namespace fm
