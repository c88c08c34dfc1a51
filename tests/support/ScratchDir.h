// A scratch folder of its own for the files one test (or benchmark) makes,
// removed with everything in it when the object goes, also when an assertion
// ended the test first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fm::test {

class ScratchDir {
 public:
  // A new folder in parent (the temporary folder by default); throws when it
  // cannot be made.
  explicit ScratchDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  // Removes the folder, also what a test made read-only in it.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Writes bytes to the file name in this folder and returns its path; throws
  // when that fails.
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace fm::test
