// Millimetres, in which the report is laid out, and the PDF's points. The
// factors stay as written (72 * (1/25.4) and 25.4 * (1/72), in double) so that
// every position reaches the page exactly as in the reports already issued.
#pragma once

namespace fm {

constexpr double MmToPt(double mm) { return mm * 72.0 * 0.03937007874015748; }
constexpr double PtToMm(double pt) { return pt * 25.4 * 0.013888888888888889; }

}  // namespace fm
