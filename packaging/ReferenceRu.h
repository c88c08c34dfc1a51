// The Russian of the reference in the Windows manual: each text of the English
// one (a summary, a section's title, a paragraph, an item's description, its
// help lines joined by spaces) by its words, so that a changed English text
// finds no stale Russian and is reported instead. The texts are the catalogue
// po/ru/reference.po, compiled in at build time (scripts/po-to-cpp.py).
#pragma once

#include <string>

namespace fm {

// The Russian of english; null when there is none.
const char* RussianReferenceText(const std::string& english);

}  // namespace fm
