// The prefix at every line start of standard error.
#include "cli/MessageStream.h"

namespace fm::cli {

int LinePrefixBuffer::overflow(int c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (line_start_ && target_.sputn(prefix_.data(), static_cast<std::streamsize>(prefix_.size())) !=
                         static_cast<std::streamsize>(prefix_.size())) {
    return traits_type::eof();
  }
  line_start_ = traits_type::to_char_type(c) == '\n';
  return target_.sputc(traits_type::to_char_type(c));
}

}  // namespace fm::cli
