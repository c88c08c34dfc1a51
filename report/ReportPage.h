// The report's one page: the vendor logo as an image of the document, and the
// page drawn from the texts the composition put into the report.
#pragma once

#include <string>

#include "pdf/Pdfreport.h"
#include "platform/Bitmap.h"

namespace fm {

// The picture as a raw RGB image of doc, three bytes a pixel, top row first.
HPDF_Image LoadLogoImage(HPDF_Doc doc, const TBitmap& picture);

// Adds the page and draws it top to bottom: the logo, the contacts, the identity
// with the indicator line and the verdict badge (the last two texts of identity,
// taken out of it), a dashed rule, the zone table, then the captions (the first
// texts of general_info and settings, taken out of them) over the general
// information and the measurement settings side by side. mark: a CP1251 line
// drawn across the page over the rest, multiplied onto it (grey on white,
// black text stays black); empty for none. Returns the position
// of the captions, in millimetres below the page top.
float DrawReportPage(TpdfReport& report, const std::string& mark);

}  // namespace fm
