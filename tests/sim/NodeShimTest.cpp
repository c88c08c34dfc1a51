// The preloaded node shim of scripts/with-virtual-indicator follows a virtual
// node's descriptor through its copies, and forgets a number that a copy of
// something else takes over. Run by ctest under the script (tests/sim/
// CMakeLists.txt); without it, skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Whether fd answers as a hidraw node of the indicator does.
bool IsNode(int fd) {
  hidraw_devinfo info{};
  return ::ioctl(fd, HIDIOCGRAWINFO, &info) == 0 && info.vendor == 0x2047;
}

TEST(NodeShim, FollowsCopiesOfANodesDescriptor) {
  if (std::getenv("FROSTMARK_VIRTUAL_INDICATOR") == nullptr) {
    GTEST_SKIP() << "runs under scripts/with-virtual-indicator";
  }
  std::string path;
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    if (entry.path().filename().string().rfind("hidraw", 0) == 0) path = entry.path().string();
  }
  ASSERT_FALSE(path.empty()) << "no virtual node in /dev";
  const int node = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(node, 0) << path;
  ASSERT_TRUE(IsNode(node));

  const int copies[] = {::dup2(node, 200), ::dup3(node, 201, O_CLOEXEC),
                        ::fcntl(node, F_DUPFD, 300), ::fcntl(node, F_DUPFD_CLOEXEC, 400),
                        ::dup(node)};
  ASSERT_EQ(::close(node), 0);
  for (const int copy : copies) EXPECT_TRUE(IsNode(copy)) << copy;
  ASSERT_EQ(::close(copies[1]), 0);
  EXPECT_TRUE(IsNode(copies[0])) << "closing one copy leaves the others";

  // Number 200 becomes a pipe's end: written to, the bytes go into the pipe.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::dup2(pipe_ends[1], 200), 200);
  EXPECT_FALSE(IsNode(200));
  EXPECT_EQ(::write(200, "x", 1), 1);
  char byte = 0;
  EXPECT_EQ(::read(pipe_ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  EXPECT_TRUE(IsNode(copies[2]));
  for (const int fd : {200, copies[2], copies[3], copies[4], pipe_ends[0], pipe_ends[1]}) {
    ::close(fd);
  }
}

}  // namespace
