// Bounded PDF syntax reading: every loop stays inside the text, every nesting
// is counted.
#include "sign/PdfSyntax.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

namespace fm {
namespace {

// A document can hold far fewer entries than this; a hostile one stops here.
constexpr std::size_t kMaxEntries = 1u << 20;

bool IsSpace(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
// strchr also matches the terminating null of its list, so '\0' is excluded by hand; it counts as
// white space instead.
bool IsDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }
bool IsRegular(char c) { return !IsSpace(c) && !IsDelimiter(c); }

// Returns pos unchanged when a delimiter or space stands there, so a caller that loops must treat
// an empty token as failure or it would never advance.
std::size_t TokenEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsRegular(text[pos])) ++pos;
  return pos;
}

bool IsInteger(std::string_view token) {
  return !token.empty() &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Finds only where an object stops, without interpreting it. Arrays and dictionaries recurse with
// depth + 1, and the depth check at the top bounds the stack that nested input can use. Every
// success ends beyond the object's first character, so the loops below make progress.
std::optional<std::size_t> ObjectEnd(std::string_view text, std::size_t pos, int depth) {
  if (depth > kPdfMaxDepth) return std::nullopt;
  pos = SkipPdfSpace(text, pos);
  if (pos >= text.size()) return std::nullopt;
  const char c = text[pos];
  if (c == '(') {
    // Parentheses may nest inside a literal string, so they are counted: in "(a(b)c)" open goes 1,
    // 2, 1, 0 and the last one ends it. A backslash hides the next character, so "\)" closes
    // nothing.
    std::size_t open = 0;
    for (; pos < text.size(); ++pos) {
      if (text[pos] == '\\') {
        ++pos;
      } else if (text[pos] == '(') {
        ++open;
      } else if (text[pos] == ')' && --open == 0) {
        return pos + 1;
      }
    }
    return std::nullopt;
  }
  // Tested before the single '<', since a hex string begins with the same character.
  if (c == '<' && pos + 1 < text.size() && text[pos + 1] == '<') {
    pos += 2;
    // Keys and values are counted separately here, hence twice the entry limit. They are not
    // paired, and "N G R" passes as three objects, because only the closing ">>" matters.
    for (std::size_t n = 0; n < 2 * kMaxEntries; ++n) {
      pos = SkipPdfSpace(text, pos);
      if (text.substr(pos, 2) == ">>") return pos + 2;
      const auto end = ObjectEnd(text, pos, depth + 1);
      if (!end) return std::nullopt;
      pos = *end;
    }
    return std::nullopt;
  }
  if (c == '<') {
    const std::size_t close = text.find('>', pos);
    if (close == std::string_view::npos) return std::nullopt;
    return close + 1;
  }
  if (c == '[') {
    ++pos;
    for (std::size_t n = 0; n < kMaxEntries; ++n) {
      pos = SkipPdfSpace(text, pos);
      if (pos < text.size() && text[pos] == ']') return pos + 1;
      const auto end = ObjectEnd(text, pos, depth + 1);
      if (!end) return std::nullopt;
      pos = *end;
    }
    return std::nullopt;
  }
  if (c == '/') return TokenEnd(text, pos + 1);
  // A stray closing delimiter such as ')' or ']' is refused; TokenEnd would return pos itself and
  // the enclosing loop would stand still.
  if (!IsRegular(c)) return std::nullopt;
  return TokenEnd(text, pos);
}

// Unlike SkipPdfSpace this removes white space only, so a comment left in the text makes the later
// integer or bracket test fail.
std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The next regular token from pos (after white space), and where it ends.
std::string_view NextToken(std::string_view text, std::size_t& pos) {
  pos = SkipPdfSpace(text, pos);
  const std::size_t begin = pos;
  pos = TokenEnd(text, pos);
  return text.substr(begin, pos - begin);
}

// A digit's value, or a negative one for any other character.
int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -100; }

std::string FormatUtc(std::time_t when, const char* format) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &when);
#else
  gmtime_r(&when, &utc);
#endif
  char text[40];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

// Days since 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted by 399 to round down; January
  // of year 0 becomes year -1 and lands in era -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<std::time_t> ParsePdfDate(std::string_view value, std::string* text) {
  // 18 is the shortest accepted form: "(D:", fourteen digits and one more character for the
  // closing parenthesis.
  if (value.size() < 18 || value.substr(0, 3) != "(D:") return std::nullopt;
  int v[6];
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  std::size_t pos = 3;
  for (int k = 0; k < 6; ++k) {
    v[k] = 0;
    for (int w = 0; w < widths[k]; ++w, ++pos) {
      if (pos >= value.size() || value[pos] < '0' || value[pos] > '9') return std::nullopt;
      v[k] = v[k] * 10 + (value[pos] - '0');
    }
  }
  if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 60)
    return std::nullopt;
  // Stays 0 for 'Z' or a missing zone, which are both read as UTC.
  std::int64_t offset = 0;
  if (pos + 3 <= value.size() && (value[pos] == '+' || value[pos] == '-')) {
    const int sign = value[pos] == '+' ? 1 : -1;
    const int hh = Digit(value[pos + 1]) * 10 + Digit(value[pos + 2]);
    int mm = 0;
    if (pos + 7 <= value.size() && value[pos + 3] == '\'')
      mm = Digit(value[pos + 4]) * 10 + Digit(value[pos + 5]);
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59) return std::nullopt;
    // Local time is ahead of UTC for '+', so the offset is subtracted below: 12:00 with +02'00'
    // gives 7200 seconds and 10:00 UTC.
    offset = sign * (hh * 3600 + mm * 60);
  }
  const std::int64_t seconds =
      DaysFromCivil(v[0], static_cast<unsigned>(v[1]), static_cast<unsigned>(v[2])) * 86400 +
      v[3] * 3600 + v[4] * 60 + v[5] - offset;
  const auto when = static_cast<std::time_t>(seconds);
  *text = FormatUtc(when, "%Y-%m-%d %H:%M:%S UTC");
  return when;
}

std::string PdfDateUtc(std::time_t when) { return FormatUtc(when, "D:%Y%m%d%H%M%SZ"); }

// A comment's line end is left for the next pass, which skips it as white space. The result never
// passes text.size() when pos did not, which keeps the callers' substr calls in range.
std::size_t SkipPdfSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    if (IsSpace(text[pos])) {
      ++pos;
    } else if (text[pos] == '%') {
      while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
  return pos;
}

std::optional<std::size_t> PdfObjectEnd(std::string_view text, std::size_t pos) {
  return ObjectEnd(text, pos, 0);
}

// The entries are views into text, which must outlive them. Duplicate keys are all kept in file
// order, and *end is written only on success.
std::optional<std::vector<PdfEntry>> ParsePdfDict(std::string_view text, std::size_t pos,
                                                  std::size_t* end) {
  pos = SkipPdfSpace(text, pos);
  if (text.substr(pos, 2) != "<<") return std::nullopt;
  pos += 2;
  std::vector<PdfEntry> entries;
  while (entries.size() < kMaxEntries) {
    pos = SkipPdfSpace(text, pos);
    if (text.substr(pos, 2) == ">>") {
      if (end != nullptr) *end = pos + 2;
      return entries;
    }
    if (pos >= text.size() || text[pos] != '/') return std::nullopt;
    const std::size_t key_end = TokenEnd(text, pos + 1);
    const std::size_t value_begin = SkipPdfSpace(text, key_end);
    // Depth starts at 1 because this dictionary is itself the outermost level.
    const auto value_end = ObjectEnd(text, value_begin, 1);
    if (!value_end) return std::nullopt;
    std::size_t after = *value_end;
    // "N G R" is one value.
    if (IsInteger(text.substr(value_begin, after - value_begin))) {
      // Looks ahead on a copy, so in "/A 12 /B 3" the 12 stays a plain number and reading resumes
      // right after it.
      std::size_t p = after;
      const auto generation = NextToken(text, p);
      const auto r = NextToken(text, p);
      if (IsInteger(generation) && r == "R") after = p;
    }
    entries.push_back(
        {text.substr(pos, key_end - pos), text.substr(value_begin, after - value_begin)});
    pos = after;
  }
  return std::nullopt;
}

// The first match wins when a key is repeated.
std::optional<std::string_view> PdfLookup(const std::vector<PdfEntry>& entries,
                                          std::string_view key) {
  for (const auto& entry : entries)
    if (entry.key == key) return entry.value;
  return std::nullopt;
}

std::optional<std::uint64_t> ParsePdfUnsigned(std::string_view text) {
  text = Trim(text);
  // Eighteen digits stay below 2^63, so the sum cannot overflow. Leading zeros count towards the
  // limit.
  if (!IsInteger(text) || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

std::optional<PdfRef> ParsePdfRef(std::string_view text) {
  std::size_t pos = 0;
  const auto number = ParsePdfUnsigned(NextToken(text, pos));
  const auto generation = ParsePdfUnsigned(NextToken(text, pos));
  const auto r = NextToken(text, pos);
  if (!number || !generation || r != "R" || SkipPdfSpace(text, pos) != text.size() ||
      *number > 0xFFFFFFFFu || *generation > 0xFFFFu)
    return std::nullopt;
  return PdfRef{static_cast<std::uint32_t>(*number), static_cast<std::uint32_t>(*generation)};
}

std::optional<std::vector<PdfRef>> ParsePdfRefArray(std::string_view text) {
  text = Trim(text);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  const std::string_view inside = text.substr(1, text.size() - 2);
  std::vector<PdfRef> refs;
  std::size_t pos = 0;
  while (SkipPdfSpace(inside, pos) < inside.size()) {
    // Three tokens are stepped over to find the extent of one reference, then ParsePdfRef checks
    // that piece: "4 0 R 7 0 R" yields 4 0 and then 7 0.
    const std::size_t begin = pos;
    NextToken(inside, pos);
    NextToken(inside, pos);
    if (NextToken(inside, pos) != "R") return std::nullopt;
    const auto ref = ParsePdfRef(inside.substr(begin, pos - begin));
    if (!ref || refs.size() >= kMaxEntries) return std::nullopt;
    refs.push_back(*ref);
  }
  return refs;
}

std::optional<std::vector<PdfEntry>> ReadPdfObjectDict(std::string_view text, std::uint64_t offset,
                                                       PdfRef ref) {
  if (offset >= text.size()) return std::nullopt;
  auto pos = static_cast<std::size_t>(offset);
  const auto number = ParsePdfUnsigned(NextToken(text, pos));
  const auto generation = ParsePdfUnsigned(NextToken(text, pos));
  // An empty optional differs from any number, so unreadable tokens fail here too. The match
  // matters because a wrong offset could otherwise deliver another object's dictionary.
  if (number != ref.number || generation != ref.generation || NextToken(text, pos) != "obj")
    return std::nullopt;
  return ParsePdfDict(text, pos);
}

std::optional<std::uint64_t> PdfXrefSection::Find(std::uint32_t number) const {
  for (const auto& [n, offset] : offsets)
    if (n == number) return offset;
  return std::nullopt;
}

std::optional<PdfXrefSection> ReadPdfXref(std::string_view text, std::uint64_t offset) {
  if (offset >= text.size()) return std::nullopt;
  auto pos = static_cast<std::size_t>(offset);
  if (NextToken(text, pos) != "xref") return std::nullopt;
  PdfXrefSection section;
  for (;;) {
    // Peeks on a copy: if the word is not "trailer" it is the first number of a subsection and
    // must be read again from pos.
    std::size_t peek = pos;
    const auto word = NextToken(text, peek);
    if (word == "trailer") {
      auto trailer = ParsePdfDict(text, peek);
      if (!trailer) return std::nullopt;
      section.trailer = std::move(*trailer);
      return section;
    }
    const auto first = ParsePdfUnsigned(NextToken(text, pos));
    const auto count = ParsePdfUnsigned(NextToken(text, pos));
    // Each entry takes 20 bytes: a count the rest of the file cannot hold is a lie.
    if (!first || !count || *count > (text.size() - pos) / 18 || *first > 0xFFFFFFFFu ||
        section.offsets.size() + *count > kMaxEntries)
      return std::nullopt;
    for (std::uint64_t i = 0; i < *count; ++i) {
      const auto at = ParsePdfUnsigned(NextToken(text, pos));
      const auto generation = ParsePdfUnsigned(NextToken(text, pos));
      const auto kind = NextToken(text, pos);
      if (!at || !generation || (kind != "n" && kind != "f")) return std::nullopt;
      // Free entries and those of nonzero generation are consumed but not stored. After "0 2", the
      // entries "0000000000 65535 f" and "0000000017 00000 n" leave just object 1 at offset 17.
      if (kind == "n" && *generation == 0)
        section.offsets.emplace_back(static_cast<std::uint32_t>(*first + i), *at);
    }
  }
}

std::optional<std::uint64_t> FindPdfStartXref(std::string_view text) {
  const std::size_t from = text.size() > 1024 ? text.size() - 1024 : 0;
  const std::size_t at = text.substr(from).rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  // The match position is relative to the tail, so from is added back; 9 is the length of
  // "startxref".
  std::size_t pos = from + at + 9;
  return ParsePdfUnsigned(NextToken(text, pos));
}

}  // namespace fm
