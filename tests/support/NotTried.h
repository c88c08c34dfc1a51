// A table of cases that this machine can make only in part: the rows that ran
// give the test its verdict, and the rows that could not be made are printed
// with why (and kept in the XML report), never turned into a skip of the whole
// test, which would hide that the rest ran.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace fm::test {

inline std::string JoinNotTried(const std::vector<std::string>& not_tried) {
  std::string list;
  for (const std::string& what : not_tried) list += (list.empty() ? "" : "; ") + what;
  return list;
}

// Prints the rows not tried here, if any; the caller skips instead when none ran.
inline void NoteNotTried(const std::vector<std::string>& not_tried) {
  if (not_tried.empty()) return;
  const std::string list = JoinNotTried(not_tried);
  ::testing::Test::RecordProperty("not_tried", list);
  std::cout << "[ NOT RUN  ] not tried here: " << list << std::endl;
}

}  // namespace fm::test
