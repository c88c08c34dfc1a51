// Writing to an open file descriptor (standard output) and asking what it is
// attached to: what frostmark-cli's checked output needs of the system.
// Seam: backends in platform/linux/, platform/win32/.
#pragma once

#include <cstddef>

namespace fm {

inline constexpr int kStandardOutput = 1;

// Whether fd is a terminal (a console on Windows).
bool IsTerminal(int fd);

// Writes at most count bytes of data to fd: how many were written, or -1 with
// errno set (EINTR: try again).
long WriteSome(int fd, const char* data, std::size_t count);

// From now on a write to a pipe nobody reads fails with EPIPE instead of ending
// the program without a word (Windows does so already).
void FailWritesToClosedPipes();

}  // namespace fm
