// What the table engine's suites share: reading the error record, and a fresh
// libharu page with the engine's process-wide state reset.
#pragma once

#include <gtest/gtest.h>
#include <hpdf.h>

#include <ostream>
#include <string>

#include "table/PdfTable.h"

namespace fm::test {

struct TableError {
  int code;
  int row;
  int col;
  std::string message;
  bool operator==(const TableError&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TableError& e) {
  return out << e.code << " (" << e.row << ", " << e.col << ") " << e.message;
}

// Reads and clears the error record.
inline TableError TakeError() {
  const char* message = nullptr;
  int row = 0;
  int col = 0;
  const int code = PdfTable_GetLastError(&message, &row, &col);
  return {code, row, col, message != nullptr ? message : ""};
}

class TablePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeError();
    PdfTable_SetAnchorTopLeft(0);
    doc = HPDF_New(nullptr, nullptr);
    page = HPDF_AddPage(doc);
  }
  void TearDown() override {
    PdfTable_SetAnchorTopLeft(0);
    HPDF_Free(doc);
  }

  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
};

}  // namespace fm::test
