// The indicator's bus: exactly the HID calls this program makes, behind one
// interface so that the real bus (HidapiBus) and the simulated indicator
// (sim/) are interchangeable. The front end chooses one at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// The USB identity of the Frostmark-MU indicator.
inline constexpr std::uint16_t kIndicatorVendorId = 0x2047;
inline constexpr std::uint16_t kIndicatorProductId = 0x0304;

// One entry of an enumeration, owned by the caller.
struct HidDeviceEntry {
  std::string path;  // the backend's name for the device (e.g. /dev/hidraw3)
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  // The serial-number string; absent when the device has none (a backend may
  // instead report an empty string).
  std::optional<std::wstring> serial_number;
};

// Why Open gave no device.
enum class HidOpenError {
  kNone,              // opened
  kNotFound,          // no device matches
  kPermissionDenied,  // the device node exists but the user may not open it
  kFailed,            // any other reason
};

// An open device. Made by HidBus::Open, released by HidBus::Close of the same
// object; each implementation has its own derived type.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
};

// Thread rules: Init, Exit, Enumerate, Open and Close may be called from any
// thread (implementations serialize them). Write, ReadTimeout and SetNonblocking
// of one device are called by one thread at a time.
class HidBus {
 public:
  virtual ~HidBus() = default;

  // True for a bus of simulated indicators: their reports must say so.
  virtual bool IsSimulated() const { return false; }

  // Prepares the library. 0 on success, -1 on error. May be called more than
  // once, from several threads; each call is paired with an Exit.
  virtual int Init() = 0;
  // Releases what Init prepared. 0 on success, -1 on error.
  virtual int Exit() = 0;

  // The devices with this vendor and product ID, in the bus's order. Empty when
  // there are none or the bus cannot be read. The entries belong to the caller.
  virtual std::vector<HidDeviceEntry> Enumerate(std::uint16_t vendor_id,
                                                std::uint16_t product_id) = 0;

  // Opens the first device with this vendor and product ID and, when serial is
  // not null, this serial-number string (null: the first match whatever its
  // serial). serial is read during the call only. Returns the open device,
  // owned by the caller until it is passed to Close; or null, with the reason
  // in *error (error may be null). On success *error is kNone.
  virtual HidDevice* Open(std::uint16_t vendor_id, std::uint16_t product_id, const wchar_t* serial,
                          HidOpenError* error) = 0;

  // nonblock 0: reads wait (up to their time limit); 1: reads return at once.
  // 0 on success, -1 on error.
  virtual int SetNonblocking(HidDevice& device, int nonblock) = 0;

  // Sends one output report; data[0] is the report ID, length counts it.
  // Returns the number of bytes sent, or -1 on error (device gone, I/O error).
  // data belongs to the caller and is not kept.
  virtual int Write(HidDevice& device, const std::uint8_t* data, std::size_t length) = 0;

  // Waits up to milliseconds (-1: without limit) for one input report and copies
  // at most length bytes of it, report ID first, into data. Returns the number
  // of bytes copied, 0 when no report came in time, -1 on error (device gone,
  // I/O error). data belongs to the caller and is written during the call only.
  virtual int ReadTimeout(HidDevice& device, std::uint8_t* data, std::size_t length,
                          int milliseconds) = 0;

  // Closes and frees a device that Open returned; the pointer is invalid after.
  // A null device is ignored.
  virtual void Close(HidDevice* device) = 0;
};

}  // namespace fm
