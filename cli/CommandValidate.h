// frostmark-cli validate: the validation job for any number of files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/siLang.h"

namespace fm::cli {

// Prints "FILE: <verdict>" for each file; returns 0 when all are valid, else 5.
int RunValidate(const std::vector<std::string>& files, const TsiLang& texts, std::ostream& out);

}  // namespace fm::cli
