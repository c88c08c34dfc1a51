// The user's data folders (signing identity, trusted certificates) moved into
// a scratch folder while the object lives, so that a test sets up identities
// of its own and never touches the real user's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fm::test {

class ScratchUserData {
 public:
  // Moves the folders into folder. On Linux that is XDG_DATA_HOME; Windows
  // finds them as known folders, which only the user's profile can move: that
  // happens under wine only (the test's own prefix), never to a real user.
  explicit ScratchUserData(const std::filesystem::path& folder);
  ~ScratchUserData();
  ScratchUserData(const ScratchUserData&) = delete;
  ScratchUserData& operator=(const ScratchUserData&) = delete;

  // False where the folders could not be moved (Windows outside wine): the
  // test must then leave the user's identity alone.
  static bool Possible();

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace fm::test
