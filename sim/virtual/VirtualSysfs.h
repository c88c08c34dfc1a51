// What the kernel shows of a plugged-in indicator, written by hand: its USB
// device, interface, HID device and hidraw entries under a sysfs root, with the
// attributes a real one has, and its device node. libudev and hidapi find the
// indicator through exactly these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fm {

// The indicator's HID report descriptor: one vendor-defined application
// collection with report ID 0x3F and 63-byte input and output reports.
const std::vector<std::uint8_t>& IndicatorReportDescriptor();

// The char-device major of the virtual nodes: one of the numbers kept for
// local use, so that no real driver answers them.
inline constexpr unsigned kVirtualHidrawMajor = 240;

class VirtualSysfs {
 public:
  // sys and dev stand for /sys and /dev; both must exist.
  VirtualSysfs(std::filesystem::path sys, std::filesystem::path dev);

  // Plugs in device number n (its node is hidraw<n>) with this HID
  // serial-number string (none: the device has no string). Throws
  // std::filesystem::filesystem_error.
  void Plug(unsigned n, const std::optional<std::wstring>& serial);
  // Removes everything Plug(n) made, as the kernel does on unplugging.
  void Unplug(unsigned n);

 private:
  std::filesystem::path UsbDevice(unsigned n) const;
  void Link(const std::filesystem::path& link, const std::filesystem::path& target) const;

  const std::filesystem::path sys_;
  const std::filesystem::path dev_;
};

}  // namespace fm
