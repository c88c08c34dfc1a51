// The report's zone table, drawn with the table engine from the texts the
// composition put into the report.
#pragma once

#include "pdf/Pdfreport.h"

namespace fm {

// Draws the zone table between the page margins (millimetres) from top
// (millimetres below the page top) on the current page and returns the position
// just below it. Two heading rows from zone_header ("No" and "Status" span both,
// "Configuration" the three columns below it), then one row per five texts of
// zone_rows (a remainder is not shown). Turns the engine's top-left anchor on.
float DrawZoneTable(TpdfReport* report, float margin, float top);

}  // namespace fm
