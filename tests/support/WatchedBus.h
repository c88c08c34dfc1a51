// A bus around another for tests: it counts every call a job makes on it, from
// any thread, and can fail inside (its enumeration throws, as a broken system
// library would), so that a test sees a job that never touched the indicator
// and one that was ended by an error; or pass a simulated indicator off as a
// real one.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/HidBus.h"

namespace fm::test {

class WatchedBus final : public HidBus {
 public:
  explicit WatchedBus(HidBus& inner) : inner_(inner) {}

  // Set before the job starts: when not empty, Enumerate throws
  // std::runtime_error with this text instead of listing anything.
  std::string enumeration_error;

  // Set before the job starts: the bus passes for a real indicator, as the
  // virtual hidraw ones do, so that the job treats its reports as
  // measurements (signs them, never marks them simulated).
  bool as_real_indicator = false;

  // The calls made on the bus so far, of every kind.
  int Calls() const { return calls_; }

  bool IsSimulated() const override { return !as_real_indicator && inner_.IsSimulated(); }
  int Init() override {
    ++calls_;
    return inner_.Init();
  }
  int Exit() override {
    ++calls_;
    return inner_.Exit();
  }
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t vendor_id,
                                        std::uint16_t product_id) override {
    ++calls_;
    if (!enumeration_error.empty()) throw std::runtime_error(enumeration_error);
    return inner_.Enumerate(vendor_id, product_id);
  }
  HidDevice* Open(std::uint16_t vendor_id, std::uint16_t product_id, const wchar_t* serial,
                  HidOpenError* error) override {
    ++calls_;
    return inner_.Open(vendor_id, product_id, serial, error);
  }
  int SetNonblocking(HidDevice& device, int nonblock) override {
    ++calls_;
    return inner_.SetNonblocking(device, nonblock);
  }
  int Write(HidDevice& device, const std::uint8_t* data, std::size_t length) override {
    ++calls_;
    return inner_.Write(device, data, length);
  }
  int ReadTimeout(HidDevice& device, std::uint8_t* data, std::size_t length,
                  int milliseconds) override {
    ++calls_;
    return inner_.ReadTimeout(device, data, length, milliseconds);
  }
  void Close(HidDevice* device) override {
    ++calls_;
    inner_.Close(device);
  }

 private:
  HidBus& inner_;
  std::atomic<int> calls_{0};
};

}  // namespace fm::test
