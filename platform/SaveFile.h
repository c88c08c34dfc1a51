// Saving a finished file where the user pointed, in three named steps: check
// the target, write the temporary file, publish it. A file that carries more
// than its bytes and permission bits is written in place instead, once the
// whole content is at hand, so that it keeps all of it.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace fm {

// Where a save goes, as CheckSaveTarget found it.
struct SaveTarget {
  std::string path;  // the path as given; messages name it
  // The file the bytes go to: path itself, or, when path is a symbolic link,
  // the file its links lead to (the link itself stays as it is).
  std::string file;
  bool exists = false;    // file is an existing regular file that may be replaced
  bool in_place = false;  // exists, and is rewritten in place instead of replaced
  // What file was when it was checked (exists only).
  std::uint64_t device = 0, inode = 0;
  unsigned mode = 0;  // permission bits
  unsigned owner = 0, group = 0;
};

// Step 1. Follows a symbolic link to the file it names and decides how that
// file is written:
// - nothing there: a new file (exists false);
// - a regular file with no more than its bytes, mode, owner and group, in a
//   folder that takes a new entry: replaced whole by a complete new file;
// - a regular file with an ACL or other extended attributes, more than one
//   hard link, an owner or group the process could not give a new file, or in
//   a folder that takes no new entry (a writable file in a read-only folder):
//   in_place, so that all of it stays.
// Raises EFCreateError naming path and the reason: "No file name", "Broken
// symbolic link to TARGET", "Too many levels of symbolic links" (a loop), "Is
// a directory", "Not a regular file" (a FIFO, device or socket is never
// written), "File exists" (Code() EEXIST) when replace is not set, "Permission
// denied" for a file the process may not write, as a shell's redirection would
// not write it.
SaveTarget CheckSaveTarget(const std::string& path, bool replace);

// Writes data to path so that a failure changes nothing that was there:
// - a new file or a replaced one: the bytes go to an anonymous file in the
//   target's folder (a named temporary file where the file system has none),
//   which is flushed and published, linked in or renamed over the file, only
//   when complete; a process killed meanwhile leaves nothing. A replaced file
//   keeps its permission bits, owner and group; an access ACL the folder would
//   give the new file is dropped, so no one gains access the old file did not
//   give. A new file gets what the umask (and the folder's default ACL) gives.
// - in_place (see CheckSaveTarget): the file is opened, space for the bytes
//   reserved, and then overwritten and cut to the new length, keeping its
//   inode: its ACL, extended attributes, hard links, owner and mode stay.
// Raises EFCreateError (see CheckSaveTarget) or EWriteError naming path and
// the reason; no temporary file is left behind then.
void SaveFile(const std::string& path, const void* data, std::size_t size, bool replace = true);

// The help's words on what a replaced file keeps: lines that follow a
// description at column 20.
std::string_view ReplacedFileHelp();

}  // namespace fm

namespace fm {

// Writes a new file that only this user may read (a key): a temporary with a
// random name beside it, made exclusively, never through a symbolic link, its
// permissions the user's alone before the first byte, synced, then given its
// name only if nothing has that name by then. So two writers of the same file
// cannot both succeed, and a failure leaves nothing behind. Raises
// EFCreateError (Code() EEXIST when the file exists) or EWriteError.
void SavePrivateFile(const std::string& path, const void* data, std::size_t size);

}  // namespace fm
