// Seam (backends: linux/DataFolders.cpp, win32/DataFolders.cpp). Where this
// user's signing identity and the certificates trusted for reports live, and
// the one rule that keeps them out of other people's reach: a folder or file
// there counts only when it belongs to the user (or, for the machine's trust
// folder, to the system's administrators) and nobody else can change it.
//
//            identity                        trusted certificates
//   Linux    $XDG_DATA_HOME/frostmark/       $XDG_DATA_HOME/frostmark/trusted,
//            signing (~/.local/share/…)      FROSTMARK_TRUST_DIR (/etc/frostmark/trusted)
//   Windows  %LOCALAPPDATA%\frostmark\       %APPDATA%\frostmark\trusted,
//            signing (DPAPI, this user)      %ProgramData%\frostmark\trusted
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace fm {

// A data folder or file that cannot be used: the message names it, says why
// and how to put it right ("run 'chmod go-w …'").
class EDataFolderError : public Exception {
  using Exception::Exception;
};

// What a folder or file holds, and so who may keep it:
// - kUserTrust: the user's certificates: the user's (or the system's) alone;
// - kMachineTrust: the machine's certificates: the administrators' (root's);
// - kSecret: a key or passphrase: the user's, and nobody else may even read it.
enum class DataUse { kUserTrust, kMachineTrust, kSecret };

struct TrustFolder {
  std::string path;
  DataUse use = DataUse::kUserTrust;
};

// The folder of the signing identity, empty when the system names no data
// folder for the user (no HOME).
std::string SigningFolder();

// The identity's file in folder.
std::string SigningIdentityFile(const std::string& folder);

// The trust folders, the user's first. Empty paths are left out.
std::vector<TrustFolder> TrustFolders();

// Makes folder, and each missing parent, private to the user whatever the
// umask, then checks it as CheckDataFolder does. Raises EDataFolderError.
void MakePrivateFolder(const std::string& folder);

// Checks folder and the folders it is in: false when folder does not exist.
// Raises EDataFolderError for a folder that is not kept as use asks (not the
// user's or the system's, or one that others can change).
bool CheckDataFolder(const std::string& folder, DataUse use);

// The content of a file kept as use asks (at most max bytes), checked on the
// file opened, never through a symbolic link; nothing when there is no such
// file. Raises EDataFolderError.
std::optional<std::string> ReadDataFile(const std::string& file, DataUse use, std::size_t max);

// Removes a file of a data folder: false when there was none. Raises
// EDataFolderError.
bool RemoveDataFile(const std::string& file);

// The regular files of a checked data folder, at most max, by name.
std::vector<std::string> DataFolderFiles(const std::string& folder, std::size_t max);

// The identity's bytes as kept on disk, and back: on Windows sealed for this
// user and machine by the system (DPAPI); elsewhere unchanged (the file's
// permissions protect it). UnprotectKey raises EDataFolderError when the bytes
// cannot be opened (another user's or machine's).
std::string ProtectKey(std::string_view plain);
std::string UnprotectKey(std::string_view stored);

// An identity kept where an older version put it (Windows: a plain PEM in the
// roaming %APPDATA%\frostmark\signing), to be moved once; empty elsewhere.
std::string LegacyIdentityFile();

// The help's "Folders:" section: these folders as this platform's users write
// them, and what each holds.
std::string DataFoldersHelp();

}  // namespace fm
