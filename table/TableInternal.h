// What the table engine's own files share: the process-wide state and the
// layout. Not part of the engine's interface.
#pragma once

#include "table/PdfTable.h"

namespace fm::table_internal {

// Sets the error record and returns -1.
int Fail(int code, int row = -1, int col = -1);

bool AnchorTopLeft();
void SetLastAutoHeight(float height);
float LastAutoHeight();

// Column widths and cell boxes for the table's current size; 0, or -1 with
// the error record set (-12, -13) and nothing changed but the widths' shares.
int LayOut(PdfTable* table);

}  // namespace fm::table_internal
