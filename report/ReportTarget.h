// Where a sealed report goes: the save dialog's answer, a path given in advance,
// or an output stream (a command line's standard output).
#pragma once

#include <ostream>
#include <string>

namespace fm {

struct ReportTarget {
  enum class Kind {
    kAskUser,  // the save dialog, with the proposed name; asked again after a failed save
    kPath,     // path, tried once
    kStream,   // the bytes written to stream; no file
  };
  Kind kind = Kind::kAskUser;
  // kPath: the file; empty: the proposed name plus the dialog's default
  // extension, in the current folder.
  std::string path;
  // kPath: an existing regular file at path may be replaced. (The dialog asks
  // the user itself before it answers with an existing file.)
  bool replace = false;
  std::ostream* stream = nullptr;  // kStream: where the bytes go
  // The saved file is handed to the user's viewer (kAskUser, kPath).
  bool open = true;
};

}  // namespace fm
