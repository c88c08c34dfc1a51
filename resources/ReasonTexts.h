// The reason table: why a signature does not match or is not trusted, why a
// timestamp does not count, why a document's structure cannot be read, each
// by a key of its own ("pdf.xref-loop") in Russian and English, with blanks
// %1, %2, ... for its values (platform/Reason.h fills and words them). The
// English words are also what --json gives: a key's English text never
// changes.
#pragma once

#include <span>

#include "resources/TextTable.h"

namespace fm {

std::span<const TextTableEntry> ReasonTexts();

}  // namespace fm
