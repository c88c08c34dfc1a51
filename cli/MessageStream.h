// Standard error as frostmark-cli writes it: every line starts with
// "frostmark-cli: ", also each line of a message of several lines, so a script's
// log tells our messages apart from everything else it collects.
#pragma once

#include <streambuf>
#include <string>
#include <utility>

namespace fm::cli {

// A stream buffer that passes characters on to target, with prefix written
// before the first character of every line. Unbuffered: what is written is in
// target at once.
class LinePrefixBuffer final : public std::streambuf {
 public:
  LinePrefixBuffer(std::streambuf& target, std::string prefix)
      : target_(target), prefix_(std::move(prefix)) {}

 protected:
  int overflow(int c) override;
  int sync() override { return target_.pubsync(); }

 private:
  std::streambuf& target_;
  const std::string prefix_;
  bool line_start_ = true;
};

}  // namespace fm::cli
