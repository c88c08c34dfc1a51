// The measurement record: copies of the blocks and the two reading times.
#include <gtest/gtest.h>

#include <cstring>

#include "model/Defaults.h"
#include "model/Experiment.h"

namespace fm {
namespace {

// Builds measurement records with and without a configuration and checks what they copy. The
// configuration is taken at construction, the counters through copy_counters, and the two times
// come from the points, 0 while there are none.
TEST(Experiment, EmptySeriesGivesZeroTimes) {
  const TExperiment record(nullptr);
  EXPECT_EQ(record.first_time(), 0u);
  EXPECT_EQ(record.last_time(), 0u);
  EXPECT_EQ(+record.config.zone_count, 0);
}

TEST(Experiment, FilledAsTheReportFillsIt) {
  device_config_t config = default_config();
  device_counters_t block{};
  for (int i = 0; i < 8; ++i) {
    // Multiplying by 0x0101 gives each record its own value, up to 0x0707, so records copied out
    // of order fail the byte comparison below.
    block.zones[i] = {static_cast<std::uint16_t>(0x0101 * i), 2, 3, static_cast<std::uint8_t>(i)};
  }
  auto record = std::make_unique<TExperiment>(&config);
  config.zone_count = 1;  // the record holds a copy
  record->copy_counters(block);
  record->points.push_back({1791186180, 0});
  record->points.push_back({1793778180, 0});

  EXPECT_EQ(+record->config.zone_count, 7);
  EXPECT_EQ(std::memcmp(record->counters, &block, sizeof block), 0);
  EXPECT_EQ(record->first_time(), 1791186180u);
  EXPECT_EQ(record->last_time(), 1793778180u);
}

}  // namespace
}  // namespace fm
