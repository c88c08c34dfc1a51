// The real indicator bus: hidapi with its hidraw backend.
#pragma once

#include <mutex>

#include "device/HidBus.h"

namespace fm {

class HidapiBus final : public HidBus {
 public:
  int Init() override;
  int Exit() override;
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t vendor_id, std::uint16_t product_id) override;
  HidDevice* Open(std::uint16_t vendor_id, std::uint16_t product_id, const wchar_t* serial,
                  HidOpenError* error) override;
  int SetNonblocking(HidDevice& device, int nonblock) override;
  int Write(HidDevice& device, const std::uint8_t* data, std::size_t length) override;
  int ReadTimeout(HidDevice& device, std::uint8_t* data, std::size_t length,
                  int milliseconds) override;
  void Close(HidDevice* device) override;

 private:
  // hidapi's init, exit, enumerate, open and close share global state and must
  // not run in two threads at once (the worker enumerates while a transport of
  // an earlier device may still be opening or closing).
  std::mutex global_;
};

}  // namespace fm
