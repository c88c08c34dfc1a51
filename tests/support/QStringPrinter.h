// A QString in a failure message as its text (GoogleTest would show its bytes).
// Found by argument-dependent lookup: QString lives in the global namespace.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
