// Scratch folders under the temporary folder.
#include "support/ScratchDir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fm::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const fs::path& parent) {
#if defined(_WIN32)
  // No mkdtemp: a new folder under a random name.
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = parent / ("frostmark-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("cannot make a scratch folder in " + parent.string());
#else
  std::string name = (parent / "frostmark-test-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder in " + parent.string() + ": " +
                             std::strerror(errno));
  }
  path_ = name;
#endif
}

ScratchDir::~ScratchDir() {
  // A test may have taken permissions away; give them back so that everything
  // can go. Each folder is made accessible before the walk enters it.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name,
                              const std::vector<unsigned char>& bytes) const {
  const fs::path file = path_ / fs::u8path(name);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

}  // namespace fm::test
