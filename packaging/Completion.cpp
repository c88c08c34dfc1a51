// Writes the bash completion of frostmark-cli to stdout, made from its options
// table, so that the completion offers exactly what the program takes:
//
//   frostmark-completion
#include <iostream>

#include "cli/Options.h"

int main() {
  std::cout << fm::cmdline::BashCompletion(fm::cli::CliTable());
  return std::cout.flush() ? 0 : 1;
}
