// The engine's process-wide state: the error record, the top-left anchor flag
// and the last automatic height. Used from the window thread only.
#include <iterator>

#include "table/TableInternal.h"

namespace fm {

namespace {

// Indexed by the negated error code, so the order must follow PdfTableError: -7 is entry 7, the
// spanning message.
const char* const kMessages[] = {
    "No error",
    "Cell is part of another spanning cell",
    "Cell row and column exceeds table dimension",
    "Table handle is NULL",
    "Text encoding error",
    "Out of memory",
    "Invalid table handle",
    "Cell spanning will exceed table dimension",
    "Use of undefined line style",
    "Invalid theme handler",
    "No auto height available",
    "Internal error. Unknown error code",
    "Total column width exceeds 100%",
    "Calculated width of columns too small",
};

// The defaults are the state with nothing pending, which assigning {} restores.
struct ErrorRecord {
  int code = 0;
  int row = -1;
  int col = -1;
};

ErrorRecord g_error;
bool g_anchor_top_left = false;
float g_last_auto_height = 0;

}  // namespace

namespace table_internal {

// A newer error replaces a pending one. The constant result lets callers write return Fail(...).
int Fail(int code, int row, int col) {
  g_error = {code, row, col};
  return -1;
}

bool AnchorTopLeft() { return g_anchor_top_left; }
void SetLastAutoHeight(float height) { g_last_auto_height = height; }
float LastAutoHeight() { return g_last_auto_height; }

}  // namespace table_internal

void PdfTable_SetAnchorTopLeft(int on) { g_anchor_top_left = on != 0; }

int PdfTable_GetLastAutoHeight(float* out) {
  // 0 stands for no automatic height, which is why PdfTable_Stroke resets it first.
  if (!(g_last_auto_height > 0)) return table_internal::Fail(PDFTABLE_ERR_NO_AUTO_HEIGHT);
  if (out != nullptr) *out = g_last_auto_height;
  return 0;
}

int PdfTable_GetLastError(const char** message, int* row, int* col) {
  if (message == nullptr) return 0;
  // Copied before clearing, because the outputs below are still filled from it.
  const ErrorRecord error = g_error;
  g_error = {};
  // Code 0 is not known either, so an empty record ends up with entry 11, row and column -1 and
  // the result 0.
  const bool known = error.code < 0 && -error.code < int(std::size(kMessages));
  *message = known ? kMessages[-error.code] : kMessages[-PDFTABLE_ERR_UNKNOWN];
  if (row != nullptr) *row = known ? error.row : -1;
  if (col != nullptr) *col = known ? error.col : -1;
  return known ? error.code : 0;
}

}  // namespace fm
