// The virtual indicator's server under Windows (wine): each device of the
// scenario is a named pipe that the stand-in cfgmgr32.dll lists and the
// stand-in hid.dll describes (PipeDescription.h), so that hidapi's Windows
// backend finds and opens it as a HID device and moves its reports through
// it; VirtualIndicators plays the device. A device that goes away
// (unplug_after_writes) breaks its open handles and its pipe disappears; one
// that refuses to open (open_fails) lets a program open it for nothing but its
// attributes, as Windows does with a HID device the program may not use.
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers build on it
// clang-format on

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "device/HidBus.h"
#include "sim/Scenario.h"
#include "sim/virtual/VirtualIndicators.h"

namespace fm {

class PipeServer {
 public:
  // The pipes are named FROSTMARK_VIRTUAL_PIPE_PREFIX + tag + "-" + the device
  // number; description is the file the stand-ins read; traffic as for
  // VirtualIndicators.
  PipeServer(Scenario scenario, const std::wstring& tag, std::filesystem::path description,
             std::ostream* traffic);
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Makes every device's pipe, writes the description and serves programs'
  // handles on threads of its own from then on, until the process ends.
  // Throws std::system_error.
  void Start();

 private:
  void Listen(std::size_t n, HANDLE instance);
  HANDLE NewInstance(std::size_t n) const;
  void Serve(std::size_t n, HANDLE pipe);
  bool Await(std::size_t n, HANDLE pipe, void* buffer, DWORD size, DWORD* got) const;
  void Unplugged(std::size_t n);
  void WriteDescription() const;

  std::vector<std::wstring> names_;  // the device paths
  std::vector<HANDLE> gone_;         // manual-reset events: the device went away
  const std::filesystem::path description_;
  mutable std::mutex mutex_;  // guards plugged_ and the description file
  std::vector<bool> plugged_;
  VirtualIndicators indicators_;  // calls Unplugged under its own lock
};

}  // namespace fm
