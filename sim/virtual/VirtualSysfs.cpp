// The sysfs entries of a virtual indicator. The layout is the kernel's for a
// USB HID device on the dummy_hcd host controller (the kernel's own virtual USB
// bus): usb device -> interface -> HID device -> hidraw class device, each with
// its uevent file and subsystem link, the attributes libudev and hidapi read,
// and the class, bus and char-device links that point at them.
#include "sim/virtual/VirtualSysfs.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "device/HidBus.h"
#include "platform/Utf8.h"
#include "sim/virtual/VirtualIndicators.h"

namespace fm {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kPortsPerBus = 9;  // keeps the buses' paths in plug order

std::string Format(const char* format, unsigned a, unsigned b = 0, unsigned c = 0) {
  char text[64];
  // The formats take one to three of the numbers; the rest are ignored.
  // cppcheck-suppress wrongPrintfScanfArgNum
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out.flush()) {
    throw fs::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
  }
}

// Serial-number strings are plain ASCII on the indicator; anything wider is
// written as UTF-8, as the kernel does with USB string descriptors.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) AppendUtf8(static_cast<char32_t>(c), out);
  return out;
}

unsigned BusOf(unsigned n) { return 1 + n / kPortsPerBus; }
unsigned PortOf(unsigned n) { return 1 + n % kPortsPerBus; }
std::string UsbName(unsigned n) { return Format("%u-%u", BusOf(n), PortOf(n)); }
std::string HidName(unsigned n) {
  return Format("0003:%04X:%04X", kIndicatorVendorId, kIndicatorProductId) + Format(".%04X", n + 1);
}

}  // namespace

const std::vector<std::uint8_t>& IndicatorReportDescriptor() {
  static const std::vector<std::uint8_t> descriptor = {
      0x06, 0x00, 0xFF,  // Usage Page (vendor defined 0xFF00)
      0x09, 0x01,        // Usage (1)
      0xA1, 0x01,        // Collection (Application)
      0x85, 0x3F,        //   Report ID (0x3F)
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x3F,        //   Report Count (63)
      0x09, 0x01,        //   Usage (1)
      0x81, 0x02,        //   Input (Data, Variable, Absolute)
      0x95, 0x3F,        //   Report Count (63)
      0x09, 0x01,        //   Usage (1)
      0x91, 0x02,        //   Output (Data, Variable, Absolute)
      0xC0,              // End Collection
  };
  return descriptor;
}

VirtualSysfs::VirtualSysfs(fs::path sys, fs::path dev)
    : sys_(std::move(sys)), dev_(std::move(dev)) {
  for (const char* dir :
       {"class/hidraw", "bus/usb/devices", "bus/usb/drivers/usb", "bus/usb/drivers/usbhid",
        "bus/hid/devices", "bus/hid/drivers/hid-generic", "dev/char", "devices/platform"}) {
    fs::create_directories(sys_ / dir);
  }
}

fs::path VirtualSysfs::UsbDevice(unsigned n) const {
  const unsigned bus = BusOf(n);
  return sys_ / "devices/platform" / Format("dummy_hcd.%u", bus - 1) / Format("usb%u", bus) /
         UsbName(n);
}

void VirtualSysfs::Link(const fs::path& link, const fs::path& target) const {
  fs::create_directory_symlink(target.lexically_relative(link.parent_path()), link);
}

void VirtualSysfs::Plug(unsigned n, const std::optional<std::wstring>& serial) {
  const unsigned bus = BusOf(n);
  const unsigned port = PortOf(n);
  const unsigned devnum = port + 1;  // the root hub is device 1
  const std::string usb_name = UsbName(n);
  const std::string interface_name = usb_name + ":1.0";
  const std::string hid_name = HidName(n);
  const std::string product = Format("%x/%x/100", kIndicatorVendorId, kIndicatorProductId);

  const fs::path usb = UsbDevice(n);
  const fs::path interface = usb / interface_name;
  const fs::path hid = interface / hid_name;
  const fs::path hidraw = hid / "hidraw" / Format("hidraw%u", n);
  fs::create_directories(hidraw);

  WriteFile(
      usb / "uevent",
      Format("MAJOR=189\nMINOR=%u\nDEVNAME=bus/usb/%03u/", (bus - 1) * 128 + devnum - 1, bus) +
          Format("%03u\nDEVTYPE=usb_device\nDRIVER=usb\nPRODUCT=", devnum) + product +
          Format("\nTYPE=0/0/0\nBUSNUM=%03u\nDEVNUM=%03u\n", bus, devnum));
  WriteFile(usb / "idVendor", Format("%04x\n", kIndicatorVendorId));
  WriteFile(usb / "idProduct", Format("%04x\n", kIndicatorProductId));
  WriteFile(usb / "bcdDevice", "0100\n");
  WriteFile(usb / "manufacturer", std::string(kVirtualManufacturer) + "\n");
  WriteFile(usb / "product", std::string(kVirtualProduct) + "\n");
  if (serial) WriteFile(usb / "serial", Utf8(*serial) + "\n");
  WriteFile(usb / "busnum", Format("%u\n", bus));
  WriteFile(usb / "devnum", Format("%u\n", devnum));
  WriteFile(usb / "devpath", Format("%u\n", port));
  WriteFile(usb / "speed", "12\n");
  WriteFile(usb / "bDeviceClass", "00\n");
  WriteFile(usb / "bNumInterfaces", " 1\n");
  WriteFile(usb / "bConfigurationValue", "1\n");
  Link(usb / "subsystem", sys_ / "bus/usb");
  Link(usb / "driver", sys_ / "bus/usb/drivers/usb");

  WriteFile(interface / "uevent", "DEVTYPE=usb_interface\nDRIVER=usbhid\nPRODUCT=" + product +
                                      "\nTYPE=0/0/0\nINTERFACE=3/0/0\nMODALIAS=" +
                                      Format("usb:v%04Xp%04Xd0100dc00dsc00dp00ic03isc00ip00in00\n",
                                             kIndicatorVendorId, kIndicatorProductId));
  WriteFile(interface / "bInterfaceNumber", "00\n");
  WriteFile(interface / "bInterfaceClass", "03\n");
  WriteFile(interface / "bInterfaceSubClass", "00\n");
  WriteFile(interface / "bInterfaceProtocol", "00\n");
  WriteFile(interface / "bNumEndpoints", "02\n");
  Link(interface / "subsystem", sys_ / "bus/usb");
  Link(interface / "driver", sys_ / "bus/usb/drivers/usbhid");

  // The kernel always writes HID_UNIQ, empty for a device without a serial.
  WriteFile(
      hid / "uevent",
      "DRIVER=hid-generic\n" +
          Format("HID_ID=0003:%08X:%08X\n", kIndicatorVendorId, kIndicatorProductId) +
          "HID_NAME=" + kVirtualManufacturer + " " + kVirtualProduct + "\n" +
          Format("HID_PHYS=usb-dummy_hcd.%u-%u/input0\n", bus - 1, port) +
          "HID_UNIQ=" + (serial ? Utf8(*serial) : "") + "\n" +
          Format("MODALIAS=hid:b0003g0001v%08Xp%08X\n", kIndicatorVendorId, kIndicatorProductId));
  const std::vector<std::uint8_t>& descriptor = IndicatorReportDescriptor();
  WriteFile(hid / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
  Link(hid / "subsystem", sys_ / "bus/hid");
  Link(hid / "driver", sys_ / "bus/hid/drivers/hid-generic");

  WriteFile(hidraw / "uevent",
            Format("MAJOR=%u\nMINOR=%u\nDEVNAME=hidraw%u\n", kVirtualHidrawMajor, n, n));
  WriteFile(hidraw / "dev", Format("%u:%u\n", kVirtualHidrawMajor, n));
  Link(hidraw / "subsystem", sys_ / "class/hidraw");
  Link(hidraw / "device", hid);

  Link(sys_ / "class/hidraw" / hidraw.filename(), hidraw);
  Link(sys_ / "dev/char" / Format("%u:%u", kVirtualHidrawMajor, n), hidraw);
  Link(sys_ / "bus/usb/devices" / usb_name, usb);
  Link(sys_ / "bus/usb/devices" / interface_name, interface);
  Link(sys_ / "bus/hid/devices" / hid_name, hid);

  // The node as the kernel makes it before any udev rule: root's, mode 0600.
  const fs::path node = dev_ / Format("hidraw%u", n);
  if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(kVirtualHidrawMajor, n)) != 0) {
    throw fs::filesystem_error("cannot make the device node", node,
                               std::error_code(errno, std::generic_category()));
  }
}

void VirtualSysfs::Unplug(unsigned n) {
  const std::string usb_name = UsbName(n);
  std::error_code ignored;
  fs::remove(dev_ / Format("hidraw%u", n), ignored);
  fs::remove(sys_ / "class/hidraw" / Format("hidraw%u", n), ignored);
  fs::remove(sys_ / "dev/char" / Format("%u:%u", kVirtualHidrawMajor, n), ignored);
  fs::remove(sys_ / "bus/usb/devices" / usb_name, ignored);
  fs::remove(sys_ / "bus/usb/devices" / (usb_name + ":1.0"), ignored);
  fs::remove(sys_ / "bus/hid/devices" / HidName(n), ignored);
  fs::remove_all(UsbDevice(n), ignored);
}

}  // namespace fm
