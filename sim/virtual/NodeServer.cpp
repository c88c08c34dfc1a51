// The virtual indicator's server on Linux. One thread per open node answers the
// shim's requests; a second one moves the device's input reports to the node's
// socket as they fall due, so the program's poll and read see them as on a
// real node.
#include "sim/virtual/NodeServer.h"

#include <linux/hidraw.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "sim/virtual/NodeProtocol.h"

namespace fm {

namespace {

constexpr std::size_t kReport = 64;
// The largest report hidraw takes in one write.
constexpr std::size_t kMaxWrite = 16384;

void Answer(int socket, const void* data, std::size_t length) {
  ::send(socket, data, length, MSG_NOSIGNAL);
}

void AnswerStatus(int socket, std::int32_t status) { Answer(socket, &status, sizeof status); }

// The first packet of a connection: the node's name and the program's end of
// the node socket pair. False when it is not that.
bool ReceiveOpen(int control, std::string& name, int& data) {
  std::array<char, 64> text{};
  iovec part{text.data(), text.size() - 1};
  union {
    cmsghdr header;
    std::array<char, CMSG_SPACE(sizeof(int))> bytes;
  } attached{};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = attached.bytes.data();
  message.msg_controllen = attached.bytes.size();
  const ssize_t got = ::recvmsg(control, &message, MSG_CMSG_CLOEXEC);
  const cmsghdr* header = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (header == nullptr || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int))) {
    return false;
  }
  std::memcpy(&data, CMSG_DATA(header), sizeof data);
  name.assign(text.data(), static_cast<std::size_t>(got));
  return true;
}

// "hidraw<n>" gives n; anything else nothing.
bool NodeNumber(const std::string& name, std::size_t count, std::size_t& n) {
  const std::string prefix = "hidraw";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t value = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || value > count) return false;
    value = value * 10 + static_cast<std::size_t>(name[i] - '0');
  }
  n = value;
  return n < count;
}

}  // namespace

NodeServer::NodeServer(Scenario scenario, VirtualSysfs& sysfs, std::ostream* traffic)
    : sysfs_(sysfs), indicators_(std::move(scenario), traffic, [&sysfs](std::size_t n) {
        sysfs.Unplug(static_cast<unsigned>(n));
      }) {
  for (std::size_t n = 0; n < indicators_.Count(); ++n) {
    sysfs_.Plug(static_cast<unsigned>(n), indicators_.SerialNumber(n));
  }
}

void NodeServer::Serve(int listening) {
  for (;;) {
    const int control = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (control < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::thread([this, control] { Connection(control); }).detach();
  }
}

void NodeServer::Connection(int control) {
  std::string name;
  int data = -1;
  if (!ReceiveOpen(control, name, data)) {
    ::close(control);
    return;
  }
  std::size_t n = 0;
  std::int32_t status = 0;
  HidDevice* device = nullptr;
  if (!NodeNumber(name, indicators_.Count(), n)) {
    status = ENOENT;
  } else if (device = indicators_.Open(n); device == nullptr) {
    // The scenario's open_fails: a node this user may not open.
    status = indicators_.Plugged(n) && indicators_.RefusesOpen(n) ? EACCES : ENOENT;
  }
  AnswerStatus(control, status);
  if (device != nullptr) {
    Play(n, *device, control, data);
    indicators_.Close(n, device);
  }
  ::close(data);
  ::close(control);
}

void NodeServer::Play(std::size_t n, HidDevice& device, int control, int data) {
  std::atomic<bool> closed{false};
  std::thread reader([&] {
    const auto deliver = [data](const std::uint8_t* report, std::size_t length) {
      Answer(data, report, length);
    };
    if (!indicators_.PlayReplies(n, device, closed, deliver)) {
      ::shutdown(data, SHUT_RDWR);  // the program's poll sees POLLHUP, its read EIO
    }
  });

  std::vector<std::uint8_t> request(1 + kMaxWrite);
  for (;;) {
    const ssize_t got = ::recv(control, request.data(), request.size(), 0);
    if (got <= 0) break;  // the program closed the node
    const std::uint8_t* payload = request.data() + 1;
    const auto length = static_cast<std::size_t>(got - 1);
    switch (request[0]) {
      case kNodeWrite: {
        const int written = indicators_.Write(n, device, payload, length);
        // hidraw refuses a write to a device that is gone with ENODEV.
        AnswerStatus(control, written >= 0 ? written : (length == kReport ? -ENODEV : -EINVAL));
        break;
      }
      case kNodeDescriptor: {
        const std::vector<std::uint8_t>& descriptor = IndicatorReportDescriptor();
        Answer(control, descriptor.data(), descriptor.size());
        break;
      }
      case kNodeInfo: {
        hidraw_devinfo info{};
        info.bustype = 3;  // BUS_USB
        info.vendor = static_cast<__s16>(kIndicatorVendorId);
        info.product = static_cast<__s16>(kIndicatorProductId);
        Answer(control, &info, sizeof info);
        break;
      }
      default:
        AnswerStatus(control, -EINVAL);
    }
  }
  closed = true;
  reader.join();
}

}  // namespace fm
