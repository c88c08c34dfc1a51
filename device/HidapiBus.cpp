// hidapi behind the HID seam (hidraw on Linux, the HID API on Windows).
#include "device/HidapiBus.h"

#include <hidapi.h>

#include <cerrno>
#include <cwchar>

#include "platform/DeviceAccess.h"

namespace fm {

namespace {

class HidapiDevice final : public HidDevice {
 public:
  explicit HidapiDevice(hid_device* opened) : handle(opened) {}
  hid_device* const handle;
};

hid_device* Handle(HidDevice& device) { return static_cast<HidapiDevice&>(device).handle; }

// hid_open's own matching rule (first match; a null serial matches any), done
// here so that we know the node that failed to open and can tell why.
std::optional<std::string> FindPath(std::uint16_t vendor_id, std::uint16_t product_id,
                                    const wchar_t* serial) {
  hid_device_info* list = hid_enumerate(vendor_id, product_id);
  std::optional<std::string> path;
  for (hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
    if (serial == nullptr ||
        std::wcscmp(serial, entry->serial_number != nullptr ? entry->serial_number : L"") == 0) {
      path = entry->path;
      break;
    }
  }
  hid_free_enumeration(list);
  return path;
}

}  // namespace

int HidapiBus::Init() {
  std::lock_guard lock(global_);
  return hid_init();
}

int HidapiBus::Exit() {
  std::lock_guard lock(global_);
  return hid_exit();
}

std::vector<HidDeviceEntry> HidapiBus::Enumerate(std::uint16_t vendor_id,
                                                 std::uint16_t product_id) {
  std::lock_guard lock(global_);
  std::vector<HidDeviceEntry> entries;
  hid_device_info* list = hid_enumerate(vendor_id, product_id);
  for (hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
    HidDeviceEntry& copy = entries.emplace_back();
    copy.path = entry->path != nullptr ? entry->path : "";
    copy.vendor_id = entry->vendor_id;
    copy.product_id = entry->product_id;
    // hidraw reports a device without a serial-number string as an empty one.
    if (entry->serial_number != nullptr && *entry->serial_number != L'\0') {
      copy.serial_number = entry->serial_number;
    }
  }
  hid_free_enumeration(list);
  return entries;
}

HidDevice* HidapiBus::Open(std::uint16_t vendor_id, std::uint16_t product_id, const wchar_t* serial,
                           HidOpenError* error) {
  std::lock_guard lock(global_);
  HidOpenError reason = HidOpenError::kNone;
  HidDevice* device = nullptr;
  if (const std::optional<std::string> path = FindPath(vendor_id, product_id, serial); !path) {
    reason = HidOpenError::kNotFound;
  } else {
    errno = 0;
    hid_device* handle = hid_open_path(path->c_str());
    // hidapi keeps only a text, but leaves the failed open's errno in place. (Asking
    // the node with access() instead answers for the real, not the effective, user
    // and says nothing of refusals that come from the device itself.)
    const int open_errno = errno;
    if (handle != nullptr && DeviceRefusesReadWrite(*path)) {
      // Opened without reading and writing (Windows): held by another program.
      hid_close(handle);
      reason = HidOpenError::kPermissionDenied;
    } else if (handle != nullptr) {
      device = new HidapiDevice(handle);
    } else if (open_errno == EACCES || open_errno == EPERM) {
      reason = HidOpenError::kPermissionDenied;
    } else {
      reason = HidOpenError::kFailed;
    }
  }
  if (error != nullptr) *error = reason;
  return device;
}

int HidapiBus::SetNonblocking(HidDevice& device, int nonblock) {
  return hid_set_nonblocking(Handle(device), nonblock);
}

int HidapiBus::Write(HidDevice& device, const std::uint8_t* data, std::size_t length) {
  return hid_write(Handle(device), data, length);
}

int HidapiBus::ReadTimeout(HidDevice& device, std::uint8_t* data, std::size_t length,
                           int milliseconds) {
  return hid_read_timeout(Handle(device), data, length, milliseconds);
}

void HidapiBus::Close(HidDevice* device) {
  if (device == nullptr) return;
  std::lock_guard lock(global_);
  hid_close(Handle(*device));
  delete device;
}

}  // namespace fm
