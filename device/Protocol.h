// The indicator's link as both ends see it: the layout of its 64-byte HID
// reports and its command bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fm {

// Every report, both ways: report ID, payload length, up to 62 payload bytes.
inline constexpr std::size_t kReportSize = 64;
inline constexpr std::uint8_t kReportId = 0x3F;
inline constexpr std::uint32_t kMaxPayload = 62;

// Command bytes of the indicator. All but the preamble are answered with a block.
inline constexpr std::uint8_t kCommandPreamble = 0x07;
inline constexpr std::uint8_t kCommandInfo = 0x00;
inline constexpr std::uint8_t kCommandConfig = 0x1C;
inline constexpr std::uint8_t kCommandCounters = 0x20;

}  // namespace fm
