// The bytes of an incremental update as they are appended to a document: its
// objects, each noted where it begins, then the classic cross-reference
// section that lists them. The signature's update and the long-term update
// are both written this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace fm {

class UpdateBytes {
 public:
  explicit UpdateBytes(std::vector<unsigned char>& out) : out_(out) {}

  void Append(std::string_view piece) { out_.insert(out_.end(), piece.begin(), piece.end()); }
  // "N 0 obj", the object's row noted at this offset.
  void BeginObject(std::uint64_t number);
  // The section for every object begun: object 0's free row as every section
  // has it, no other free rows. Returns its offset, for startxref.
  std::size_t AppendCrossReference();

 private:
  std::vector<unsigned char>& out_;
  std::map<std::uint64_t, std::size_t> offsets_;
};

}  // namespace fm
