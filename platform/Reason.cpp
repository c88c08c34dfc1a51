// Wording a reason from the reason table.
#include "platform/Reason.h"

#include "resources/Languages.h"
#include "resources/ReasonTexts.h"
#include "resources/TextTable.h"

namespace fm {
namespace {

// The reason table's entry, or the main text table's (a reason that is also
// one of its messages: a signer not trusted, with what to do).
const TextTableEntry* Entry(std::string_view key) {
  // The reason table is searched first, so its wording wins for a key that both tables hold.
  for (const auto table : {ReasonTexts(), WorkerFrmTexts()})
    for (const TextTableEntry& entry : table)
      if (key == entry.key) return &entry;
  return nullptr;
}

}  // namespace

Reason Reason::Of(std::string_view key, std::vector<Reason> args) {
  Reason reason;
  reason.kind_ = Kind::kKey;
  reason.key_ = key;
  reason.args_ = std::move(args);
  return reason;
}

Reason Reason::Value(std::string text) {
  Reason reason;
  reason.text_ = std::move(text);
  return reason;
}

Reason Reason::Unworded(std::string english) {
  Reason reason;
  // In() treats this kind like a value; only Worded() tells them apart.
  reason.kind_ = Kind::kUnworded;
  reason.text_ = std::move(english);
  return reason;
}

std::string Reason::In(int language) const {
  if (kind_ != Kind::kKey) return text_;
  const TextTableEntry* entry = Entry(key_);
  // The arguments are dropped here, as there is no pattern to place them in.
  if (entry == nullptr) return key_;
  const std::string_view pattern = language == kRussian ? entry->language1 : entry->language2;
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A blank is one digit: "%12" is blank 1 followed by a literal "2", and a "%" ending the
    // pattern is copied as it is.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
      // A blank without an argument stays visible: with two arguments, "%3" is copied literally.
      if (index < args_.size()) {
        // Inserted text is not scanned again, so a "%1" inside a file's name stays as it is.
        text += args_[index].In(language);
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

std::string Reason::English() const { return In(kEnglish); }

bool Reason::Worded() const {
  if (kind_ == Kind::kUnworded) return false;
  if (kind_ == Kind::kValue) return true;
  if (Entry(key_) == nullptr) return false;
  // Arguments can be reasons themselves, so one unworded part at any depth makes the whole
  // unworded.
  for (const Reason& arg : args_)
    if (!arg.Worded()) return false;
  return true;
}

}  // namespace fm
