// A reason that reaches a person (why a signature does not match or is not
// trusted, why a timestamp does not count, why a document's structure cannot
// be read): a key of the reason table (resources/ReasonTexts.h) and the values
// of its blanks, worded where it is shown, in the reader's language. Its
// English words are also its machine-readable form (--json's "problem"), the
// same as they always were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fm {

class Reason {
 public:
  Reason() = default;

  // The reason named key, its blanks %1, %2, ... filled with args in turn
  // (each a value, or a reason of its own, worded in the same language).
  static Reason Of(std::string_view key, std::vector<Reason> args = {});
  // What reads the same in every language: a number, a file's name, a
  // fingerprint, OpenSSL's own words.
  static Reason Value(std::string text);
  // English words that have no key (yet): shown as they are in every
  // language, and not Worded().
  static Reason Unworded(std::string english);

  // The reason's words in language (resources/Languages.h); a key the table
  // lacks gives the key itself, so that it shows instead of vanishing.
  std::string In(int language) const;
  std::string English() const;

  bool empty() const { return key_.empty() && text_.empty(); }
  // Whether every part of it is in the table in both languages (a value
  // counts as worded): what a test asks of every reason a person can meet.
  bool Worded() const;

 private:
  enum class Kind { kKey, kValue, kUnworded };
  Kind kind_ = Kind::kValue;
  std::string key_;
  std::string text_;
  std::vector<Reason> args_;
};

}  // namespace fm
