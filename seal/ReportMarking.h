// What a report says of itself in its document information, written by the
// report job and read by the check, so both take it from here: the marking of
// a report made from a simulated indicator.
#pragma once

namespace fm {

// The Subject (in ASCII: readers take document information as PDFDocEncoding),
// and since this version also a private entry of its own, which no reader
// shows or edits and which stands ahead of the seal like all of the
// dictionary, so that nobody removes it without breaking the seal.
inline constexpr const char* kSimulatedSubject = "Simulated indicator - not a measurement";
inline constexpr const char* kSimulatedKey = "FrostmarkSimulated";

}  // namespace fm
