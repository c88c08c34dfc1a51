// A small file system of its own for tests of a full disk: mounting needs
// root, and a test without it says why it skipped.
#pragma once

#include <filesystem>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchDir.h"

namespace fm::test {

// A small file system of its own, mounted in a scratch folder and unmounted
// when the object goes: tmpfs, which reserves space, or ext2 on a loop device,
// which cannot. Needs root; Problem() says why it is not mounted.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& type) {
    const std::string at = Quoted((scratch_ / "mnt").string());
    const std::string image = Quoted((scratch_ / "image").string());
    std::filesystem::create_directory(scratch_ / "mnt");
    const std::string command = type == "tmpfs"
                                    ? "mount -t tmpfs -o size=512k frostmark-full " + at
                                    : "truncate -s 2M " + image + " && mkfs.ext2 -q -F -m 0 " +
                                          image + " && mount -t ext2 -o loop " + image + " " + at;
    const CommandResult result = RunCommand(command);
    mounted_ = result.status == 0;
    problem_ = result.err;
  }
  ~SmallFileSystem() {
    if (mounted_) RunCommand("umount " + Quoted(path().string()));
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Problem() const { return problem_; }
  std::filesystem::path path() const { return scratch_ / "mnt"; }

 private:
  const ScratchDir scratch_;
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace fm::test
