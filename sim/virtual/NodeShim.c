/* Preloaded into the program that scripts/with-virtual-indicator runs: makes
 * the virtual indicator's device nodes behave as the kernel's hidraw nodes do,
 * by routing them to the server over sockets (NodeProtocol.h). It takes over
 * only the calls the kernel answers for such a node (open, read, write, ioctl,
 * close) and only for those nodes, and follows their descriptors through dup,
 * dup2, dup3 and fcntl(F_DUPFD); every other call goes straight on to the C
 * library. The libraries above (hidapi, libudev) are left as they are.
 *
 * Written in C so that it can be preloaded into any program: it brings no C++
 * or sanitizer runtime of its own.
 */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "sim/virtual/NodeProtocol.h"

#define EXPORT __attribute__((visibility("default")))

/* The control connection of each open virtual node, indexed by the node's
 * descriptor, plus one (0: not a virtual node). A preloaded library has no
 * other place for this than process-wide state. */
enum { kMaxNodeFd = 4096 };
static atomic_int control_of[kMaxNodeFd];

/* The next definition of a C library function, looked up once. Races only
 * store the same pointer twice. */
#define NEXT(name, result, parameters)    \
  static result(*next_##name) parameters; \
  if (next_##name == NULL) next_##name = (result(*) parameters)dlsym(RTLD_NEXT, #name)

static int ControlOf(int fd) {
  if (fd < 0 || fd >= kMaxNodeFd) return -1;
  return atomic_load(&control_of[fd]) - 1;
}

static int CloseFd(int fd) {
  NEXT(close, int, (int));
  return next_close(fd);
}

/* fd no longer names a virtual node (it was closed, or the kernel gave its
 * number to something else): its control connection goes. */
static void Forget(int fd) {
  if (fd < 0 || fd >= kMaxNodeFd) return;
  const int control = atomic_exchange(&control_of[fd], 0) - 1;
  if (control >= 0) CloseFd(control);
}

/* copy, made by dup, dup2, dup3 or fcntl(F_DUPFD) from fd, is the node fd is,
 * with a control connection of its own (a copy of fd's), so that either may be
 * closed first; any other copy is no node, whatever its number named before.
 * Returns copy, or -1 with errno. */
static int Track(int fd, int copy) {
  if (copy < 0) return copy;
  Forget(copy);
  const int control = ControlOf(fd);
  if (control < 0) return copy;
  NEXT(fcntl, int, (int, int, ...));
  const int control_copy = copy < kMaxNodeFd ? next_fcntl(control, F_DUPFD_CLOEXEC, 0) : -1;
  if (control_copy < 0) {
    const int error = copy < kMaxNodeFd ? errno : EMFILE;
    CloseFd(copy);
    errno = error;
    return -1;
  }
  atomic_store(&control_of[copy], control_copy + 1);
  return copy;
}

static int IsNode(const char* path) {
  return path != NULL && getenv(FROSTMARK_VIRTUAL_SOCKET_ENV) != NULL &&
         strncmp(path, FROSTMARK_VIRTUAL_NODE_PREFIX, strlen(FROSTMARK_VIRTUAL_NODE_PREFIX)) == 0;
}

static int Fail(int error, int a, int b, int c) {
  if (a >= 0) CloseFd(a);
  if (b >= 0) CloseFd(b);
  if (c >= 0) CloseFd(c);
  errno = error;
  return -1;
}

/* Opens a virtual node as the kernel would: the descriptor, or -1 with errno. */
static int OpenNode(const char* path, int flags) {
  const char* socket_path = getenv(FROSTMARK_VIRTUAL_SOCKET_ENV);
  struct sockaddr_un address = {.sun_family = AF_UNIX};
  if (strlen(socket_path) >= sizeof address.sun_path) return Fail(ENAMETOOLONG, -1, -1, -1);
  strcpy(address.sun_path, socket_path);

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  const int control = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (control < 0) return Fail(errno, pair[0], pair[1], -1);
  /* No server: nothing provides the node any more. */
  if (connect(control, (const struct sockaddr*)&address, sizeof address) != 0) {
    return Fail(ENOENT, pair[0], pair[1], control);
  }
  if (pair[0] >= kMaxNodeFd) return Fail(EMFILE, pair[0], pair[1], control);

  const char* name = path + strlen("/dev/");
  struct iovec part = {.iov_base = (void*)name, .iov_len = strlen(name)};
  union {
    struct cmsghdr header;
    char bytes[CMSG_SPACE(sizeof(int))];
  } attached;
  memset(&attached, 0, sizeof attached);
  struct msghdr message = {.msg_iov = &part,
                           .msg_iovlen = 1,
                           .msg_control = attached.bytes,
                           .msg_controllen = sizeof attached.bytes};
  struct cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  memcpy(CMSG_DATA(header), &pair[1], sizeof(int));
  int32_t status = ENODEV;
  if (sendmsg(control, &message, MSG_NOSIGNAL) < 0 ||
      recv(control, &status, sizeof status, 0) != (ssize_t)sizeof status) {
    status = ENODEV;
  }
  CloseFd(pair[1]);
  if (status != 0) return Fail(status, pair[0], control, -1);

  if ((flags & O_CLOEXEC) == 0) fcntl(pair[0], F_SETFD, 0);
  if ((flags & O_NONBLOCK) != 0) fcntl(pair[0], F_SETFL, O_NONBLOCK);
  Forget(pair[0]);
  atomic_store(&control_of[pair[0]], control + 1);
  return pair[0];
}

/* One request on a node's control connection: the answer's length, or -1 with
 * errno ENODEV when the server is gone. */
static ssize_t Ask(int control, char request, const void* data, size_t length, void* answer,
                   size_t answer_length) {
  struct iovec parts[2] = {{.iov_base = &request, .iov_len = 1},
                           {.iov_base = (void*)data, .iov_len = length}};
  struct msghdr message = {.msg_iov = parts, .msg_iovlen = 2};
  ssize_t got = -1;
  if (sendmsg(control, &message, MSG_NOSIGNAL) >= 0) got = recv(control, answer, answer_length, 0);
  if (got <= 0) {
    errno = ENODEV;
    return -1;
  }
  return got;
}

static int ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, int) : 0;
}

EXPORT int open(const char* path, int flags, ...) {
  NEXT(open, int, (const char*, int, ...));
  if (IsNode(path)) return OpenNode(path, flags);
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return next_open(path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...) {
  NEXT(open64, int, (const char*, int, ...));
  if (IsNode(path)) return OpenNode(path, flags);
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return next_open64(path, flags, mode);
}

EXPORT int openat(int directory, const char* path, int flags, ...) {
  NEXT(openat, int, (int, const char*, int, ...));
  if (IsNode(path)) return OpenNode(path, flags);
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return next_openat(directory, path, flags, mode);
}

EXPORT int openat64(int directory, const char* path, int flags, ...) {
  NEXT(openat64, int, (int, const char*, int, ...));
  if (IsNode(path)) return OpenNode(path, flags);
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return next_openat64(directory, path, flags, mode);
}

/* The checked forms a program built with _FORTIFY_SOURCE calls. */
EXPORT int __open_2(const char* path, int flags) {
  NEXT(__open_2, int, (const char*, int));
  return IsNode(path) ? OpenNode(path, flags) : next___open_2(path, flags);
}

EXPORT int __open64_2(const char* path, int flags) {
  NEXT(__open64_2, int, (const char*, int));
  return IsNode(path) ? OpenNode(path, flags) : next___open64_2(path, flags);
}

EXPORT ssize_t read(int fd, void* data, size_t length) {
  NEXT(read, ssize_t, (int, void*, size_t));
  const ssize_t got = next_read(fd, data, length);
  /* The server shut the node's socket: the device is gone, and hidraw says EIO. */
  if (got == 0 && length > 0 && ControlOf(fd) >= 0) {
    errno = EIO;
    return -1;
  }
  return got;
}

EXPORT ssize_t write(int fd, const void* data, size_t length) {
  NEXT(write, ssize_t, (int, const void*, size_t));
  const int control = ControlOf(fd);
  if (control < 0) return next_write(fd, data, length);
  int32_t written = 0;
  if (Ask(control, kNodeWrite, data, length, &written, sizeof written) != sizeof written) {
    errno = ENODEV;
    return -1;
  }
  if (written < 0) {
    errno = -written;
    return -1;
  }
  return written;
}

EXPORT int ioctl(int fd, unsigned long request, ...) {
  NEXT(ioctl, int, (int, unsigned long, ...));
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  const int control = ControlOf(fd);
  if (control < 0) return next_ioctl(fd, request, argument);

  if (request == HIDIOCGRDESCSIZE || request == HIDIOCGRDESC) {
    struct hidraw_report_descriptor descriptor;
    const ssize_t size =
        Ask(control, kNodeDescriptor, NULL, 0, descriptor.value, sizeof descriptor.value);
    if (size < 0) return -1;
    if (request == HIDIOCGRDESCSIZE) {
      *(int*)argument = (int)size;
      return 0;
    }
    /* As the kernel: the caller's size field says how much it takes. */
    struct hidraw_report_descriptor* out = argument;
    if (out->size >= HID_MAX_DESCRIPTOR_SIZE) {
      errno = EINVAL;
      return -1;
    }
    memcpy(out->value, descriptor.value, out->size < (size_t)size ? out->size : (size_t)size);
    return 0;
  }
  if (request == HIDIOCGRAWINFO) {
    struct hidraw_devinfo info;
    if (Ask(control, kNodeInfo, NULL, 0, &info, sizeof info) != sizeof info) return -1;
    memcpy(argument, &info, sizeof info);
    return 0;
  }
  errno = EINVAL;
  return -1;
}

EXPORT int close(int fd) {
  Forget(fd);
  return CloseFd(fd);
}

/* A copy of a node's descriptor is the same node; a descriptor number that a
 * copy takes over is closed first, as the kernel does. */
EXPORT int dup(int fd) {
  NEXT(dup, int, (int));
  return Track(fd, next_dup(fd));
}

EXPORT int dup2(int fd, int copy) {
  NEXT(dup2, int, (int, int));
  const int result = next_dup2(fd, copy);
  return result >= 0 && fd != copy ? Track(fd, result) : result;
}

EXPORT int dup3(int fd, int copy, int flags) {
  NEXT(dup3, int, (int, int, int));
  return Track(fd, next_dup3(fd, copy, flags));
}

static int Fcntl(int (*next)(int, int, ...), int fd, int command, void* argument) {
  const int result = next(fd, command, argument);
  return command == F_DUPFD || command == F_DUPFD_CLOEXEC ? Track(fd, result) : result;
}

EXPORT int fcntl(int fd, int command, ...) {
  NEXT(fcntl, int, (int, int, ...));
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Fcntl(next_fcntl, fd, command, argument);
}

/* Where off_t is 64 bits wide, the C library's fcntl is this one. */
EXPORT int fcntl64(int fd, int command, ...) {
  NEXT(fcntl64, int, (int, int, ...));
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Fcntl(next_fcntl64, fd, command, argument);
}
