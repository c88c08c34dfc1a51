// The program's own resources, compiled in at build time (fonts, the logo),
// found by name and type.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Exception.h"

namespace fm {

// A resource opened by name and type; raises EResNotFound when there is none.
// The bytes belong to the program image and stay valid for its whole run.
class TResourceStream {
 public:
  TResourceStream(const std::string& name, const std::string& type);

  const unsigned char* Memory() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace fm
