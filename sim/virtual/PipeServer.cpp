// The virtual indicator's pipe server. Each device keeps several pipe
// instances waiting, since hidapi opens a device twice in a row (once to list
// it, once to use it) and a name with no instance waiting refuses a program
// outright; each handle a program opens is served on a thread of its own, a
// second one writing the device's input reports to it as they fall due.
#include "sim/virtual/PipeServer.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

#include "device/Protocol.h"
#include "platform/TextConversion.h"
#include "sim/virtual/PipeDescription.h"

namespace fm {

namespace {

// Instances waiting per device.
constexpr int kWaitingInstances = 4;
// Room for the input reports a program has not read yet, as hidapi asks
// Windows to keep (64 reports).
constexpr DWORD kReportsBuffered = 64 * FROSTMARK_VIRTUAL_REPORT_LENGTH;
// The largest message taken from a program; hidapi writes whole reports.
constexpr DWORD kMaxMessage = 4096;

[[noreturn]] void ThrowLastError(const std::string& what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

struct Event {
  HANDLE handle = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Event() {
    if (handle == nullptr) ThrowLastError("CreateEvent");
  }
  ~Event() { ::CloseHandle(handle); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
};

// The description's encoding of a string: its UTF-16 code units in hex.
std::string HexUnits(const std::wstring& text) {
  std::string hex;
  for (const wchar_t unit : text) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit) & 0xFFFFu);
    hex += digits;
  }
  return hex;
}

// Writes one input report to the program and waits until the pipe took it.
void Deliver(HANDLE pipe, const std::uint8_t* report, std::size_t length) {
  Event done;
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.handle;
  DWORD written = 0;
  if (!::WriteFile(pipe, report, static_cast<DWORD>(length), nullptr, &overlapped) &&
      ::GetLastError() != ERROR_IO_PENDING) {
    return;  // the program closed its handle; the request loop sees it too
  }
  ::GetOverlappedResult(pipe, &overlapped, &written, TRUE);
}

}  // namespace

PipeServer::PipeServer(Scenario scenario, const std::wstring& tag,
                       std::filesystem::path description, std::ostream* traffic)
    : description_(std::move(description)),
      plugged_(scenario.devices.size(), true),
      indicators_(std::move(scenario), traffic, [this](std::size_t n) { Unplugged(n); }) {
  for (std::size_t n = 0; n < indicators_.Count(); ++n) {
    names_.push_back(Utf8ToWide(FROSTMARK_VIRTUAL_PIPE_PREFIX) + tag + L"-" + std::to_wstring(n));
    gone_.push_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (gone_.back() == nullptr) ThrowLastError("CreateEvent");
  }
}

void PipeServer::Start() {
  // Every instance exists before the description names the pipes.
  std::vector<std::pair<std::size_t, HANDLE>> first;
  for (std::size_t n = 0; n < indicators_.Count(); ++n) {
    for (int i = 0; i < kWaitingInstances; ++i) first.emplace_back(n, NewInstance(n));
  }
  for (const auto& [n, instance] : first) {
    std::thread([this, n, instance] { Listen(n, instance); }).detach();
  }
  std::lock_guard lock(mutex_);
  WriteDescription();
}

HANDLE PipeServer::NewInstance(std::size_t n) const {
  // A device that refuses to open takes no writes: a program asking to read
  // and write is refused with "access denied", one asking for nothing (as
  // hidapi does to list devices) gets its handle.
  const DWORD access = indicators_.RefusesOpen(n) ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_DUPLEX;
  // No input buffer: a program's write stays pending until the server reads
  // it, as a HID write waits for the device. hidapi counts a write only when
  // it had to wait for it.
  const HANDLE instance = ::CreateNamedPipeW(
      names_[n].c_str(), access | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kReportsBuffered, 0, 0, nullptr);
  if (instance == INVALID_HANDLE_VALUE) ThrowLastError("CreateNamedPipe");
  return instance;
}

void PipeServer::Listen(std::size_t n, HANDLE instance) {
  for (;;) {
    Event connected;
    OVERLAPPED overlapped{};
    overlapped.hEvent = connected.handle;
    if (!::ConnectNamedPipe(instance, &overlapped)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_IO_PENDING) {
        const HANDLE events[] = {connected.handle, gone_[n]};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
          // The device went away: its name goes with its last instance.
          ::CancelIoEx(instance, &overlapped);
          DWORD ignored = 0;
          ::GetOverlappedResult(instance, &overlapped, &ignored, TRUE);
          ::CloseHandle(instance);
          return;
        }
      } else if (error != ERROR_PIPE_CONNECTED) {
        ::CloseHandle(instance);
        return;
      }
    }
    std::thread([this, n, instance] { Serve(n, instance); }).detach();
    try {
      instance = NewInstance(n);
    } catch (const std::system_error&) {
      return;  // the device went away while this instance was being made
    }
  }
}

bool PipeServer::Await(std::size_t n, HANDLE pipe, void* buffer, DWORD size, DWORD* got) const {
  Event done;
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.handle;
  DWORD count = 0;
  std::uint8_t none = 0;
  if (!::ReadFile(pipe, buffer != nullptr ? buffer : &none, size, nullptr, &overlapped)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return false;
    const HANDLE events[] = {done.handle, gone_[n]};
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe, &overlapped);
      ::GetOverlappedResult(pipe, &overlapped, &count, TRUE);
      return false;
    }
  }
  // A zero-byte read ends with "more data" when a message is there.
  if (!::GetOverlappedResult(pipe, &overlapped, &count, TRUE) &&
      ::GetLastError() != ERROR_MORE_DATA) {
    return false;
  }
  if (got != nullptr) *got = count;
  return true;
}

void PipeServer::Serve(std::size_t n, HANDLE pipe) {
  // A handle plays the device from its first report on: hidapi also opens
  // every device only to look at it (no access to read or write), and such a
  // handle must not take the replies meant for the one that talks.
  HidDevice* device = nullptr;
  std::atomic<bool> closed{false};
  std::thread replies;
  std::array<std::uint8_t, kMaxMessage> message;
  DWORD got = 0;
  // Nothing is read before the program's write is queued (a zero-byte read
  // waits for it without taking it): a write the pipe took at once would
  // never pend.
  while (Await(n, pipe, nullptr, 0, nullptr) && Await(n, pipe, message.data(), kMaxMessage, &got)) {
    if (device == nullptr) {
      device = indicators_.Open(n);
      if (device == nullptr) break;  // it went away meanwhile
      replies = std::thread([this, n, device, pipe, &closed] {
        indicators_.PlayReplies(n, *device, closed,
                                [pipe](const std::uint8_t* report, std::size_t length) {
                                  Deliver(pipe, report, length);
                                });
      });
    }
    indicators_.Write(n, *device, message.data(), got);
  }
  closed = true;
  // A device that went away breaks the program's handle: its pending read
  // and every later call fail, as when the indicator is pulled out.
  ::CancelIoEx(pipe, nullptr);
  if (replies.joinable()) replies.join();
  if (device != nullptr) indicators_.Close(n, device);
  ::DisconnectNamedPipe(pipe);
  ::CloseHandle(pipe);
}

void PipeServer::Unplugged(std::size_t n) {
  std::lock_guard lock(mutex_);
  plugged_[n] = false;
  try {
    WriteDescription();
  } catch (const std::system_error& error) {
    // Its pipe still disappears: a program that lists it cannot open it.
    std::fprintf(stderr, "frostmark-virtual-indicator: %s\n", error.what());
  }
  ::SetEvent(gone_[n]);
}

void PipeServer::WriteDescription() const {
  std::filesystem::path fresh = description_;
  fresh += ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    for (std::size_t n = 0; n < names_.size(); ++n) {
      if (!plugged_[n]) continue;
      const std::optional<std::wstring>& serial = indicators_.SerialNumber(n);
      char ids[16];
      std::snprintf(ids, sizeof ids, "%04X\t%04X", kIndicatorVendorId, kIndicatorProductId);
      out << WideToUtf8(names_[n]) << '\t' << ids << '\t' << (serial ? HexUnits(*serial) : "-")
          << '\t' << HexUnits(Utf8ToWide(kVirtualManufacturer)) << '\t'
          << HexUnits(Utf8ToWide(kVirtualProduct)) << '\n';
    }
    if (!out.flush()) ThrowLastError("writing " + fresh.string());
  }
  if (!::MoveFileExW(fresh.c_str(), description_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ThrowLastError("MoveFileEx");
  }
}

}  // namespace fm
