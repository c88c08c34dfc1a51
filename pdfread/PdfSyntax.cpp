// Bounded PDF syntax reading: every loop stays inside the text, every nesting
// is counted.
#include "pdfread/PdfSyntax.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/LocaleClock.h"

namespace fm {
namespace {

// A document can hold far fewer entries than this; a hostile one stops here.
constexpr std::size_t kMaxEntries = 1u << 20;

// Each byte's class, looked up: a file's every byte passes through here.
enum : unsigned char { kRegular, kSpace, kDelimiter };
constexpr std::array<unsigned char, 256> kByteClass = [] {
  std::array<unsigned char, 256> classes{};
  for (const char c : std::string_view("\0\t\n\f\r ", 6))
    classes[static_cast<unsigned char>(c)] = kSpace;
  for (const char c : std::string_view("()<>[]{}/%"))
    classes[static_cast<unsigned char>(c)] = kDelimiter;
  return classes;
}();

bool IsSpace(char c) { return kByteClass[static_cast<unsigned char>(c)] == kSpace; }
bool IsRegular(char c) { return kByteClass[static_cast<unsigned char>(c)] == kRegular; }

std::size_t TokenEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsRegular(text[pos])) ++pos;
  return pos;
}

// The value of digits that are known to be decimal digits.
std::uint64_t DigitsValue(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cross-reference row "oooooooooo ggggg n" at pos, the kind a token of its
// own, with a generation that fits 16 bits: what the token reading below
// would take, read at once.
bool IsPlainXrefRow(std::string_view text, std::size_t pos) {
  if (text.size() - std::min(pos, text.size()) < 18) return false;
  const std::string_view row = text.substr(pos, 18);
  for (std::size_t i = 0; i < 16; ++i)
    if (i != 10 && !IsDigit(row[i])) return false;
  return row[10] == ' ' && row[16] == ' ' && (row[17] == 'n' || row[17] == 'f') &&
         (pos + 18 == text.size() || !IsRegular(text[pos + 18])) &&
         DigitsValue(row.substr(11, 5)) <= 0xFFFFu;
}

}  // namespace

bool NextPdfUnsigned(std::string_view text, std::size_t& pos, std::uint64_t* value) {
  // A local position: one written through the reference for each digit
  // might alias the bytes read, and would be stored every time.
  std::size_t at = SkipPdfSpace(text, pos);
  const std::size_t begin = at;
  std::uint64_t number = 0;
  while (at < text.size() && IsDigit(text[at]))
    number = number * 10 + static_cast<std::uint64_t>(text[at++] - '0');
  if (at < text.size() && IsRegular(text[at])) {  // a token that is not all digits
    pos = TokenEnd(text, at);
    return false;
  }
  pos = at;
  if (at == begin || at - begin > 18) return false;
  *value = number;
  return true;
}

namespace {

bool ClosesDict(std::string_view text, std::size_t pos) {
  return pos + 1 < text.size() && text[pos] == '>' && text[pos + 1] == '>';
}

bool IsInteger(std::string_view token) {
  return !token.empty() &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Bytes that end a run inside a literal string: nothing else needs a look.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> stops{};
  stops['('] = stops[')'] = stops['\\'] = true;
  return stops;
}();

// One past the literal string whose '(' is at pos; npos when it runs past the text.
std::size_t StringEnd(std::string_view text, std::size_t pos) {
  std::size_t open = 0;
  const std::size_t size = text.size();
  for (; pos < size; ++pos) {
    while (pos < size && !kStringStop[static_cast<unsigned char>(text[pos])]) ++pos;
    if (pos >= size) break;
    if (text[pos] == '\\') {
      ++pos;
    } else if (text[pos] == '(') {
      ++open;
    } else if (--open == 0) {
      return pos + 1;
    }
  }
  return std::string_view::npos;
}

constexpr std::size_t kNoEnd = std::string_view::npos;

// The end of the value that is no array or dictionary at pos (after white
// space): a string, name, number or keyword; kNoEnd when there is none.
std::size_t ScalarEnd(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (c == '(') return StringEnd(text, pos);
  if (c == '<') {
    const std::size_t close = text.find('>', pos);
    return close == std::string_view::npos ? kNoEnd : close + 1;
  }
  if (c == '/') return TokenEnd(text, pos + 1);
  if (IsRegular(c)) return TokenEnd(text, pos);
  return kNoEnd;
}

// NextPdfToken(text, pos) == "R", pos past it.
bool IsKeywordR(std::string_view text, std::size_t& pos) {
  pos = SkipPdfSpace(text, pos);
  if (pos >= text.size() || text[pos] != 'R' ||
      (pos + 1 < text.size() && IsRegular(text[pos + 1]))) {
    pos = TokenEnd(text, pos);
    return false;
  }
  ++pos;
  return true;
}

bool OpensDict(std::string_view text, std::size_t pos) {
  return text[pos] == '<' && pos + 1 < text.size() && text[pos + 1] == '<';
}

// Bytes inside an array or dictionary that only a count of its values would
// need to tell apart: regular ones, white space and the slash of a name.
constexpr std::array<bool, 256> kPlainInside = [] {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = kByteClass[c] != kDelimiter;
  plain['/'] = true;
  return plain;
}();

// ObjectEnd for an array or dictionary at pos (depth its own nesting) that
// cannot hold kMaxEntries values, since fewer bytes follow it: no values are
// counted, so the bytes between delimiters are passed over at once.
std::size_t ContainerEnd(std::string_view text, std::size_t pos, int depth) {
  bool dicts[kPdfMaxDepth + 1];
  int levels = 0;
  const std::size_t size = text.size();
  while (pos < size) {
    const char c = text[pos];
    if (kPlainInside[static_cast<unsigned char>(c)]) {
      ++pos;
      continue;
    }
    if (c == '%') {
      pos = SkipPdfSpace(text, pos);
      continue;
    }
    // A value starts here, or a container closes.
    const bool closes =
        (c == ']' && levels > 0 && !dicts[levels - 1]) ||
        (c == '>' && pos + 1 < size && text[pos + 1] == '>' && levels > 0 && dicts[levels - 1]);
    if (closes) {
      pos += dicts[--levels] ? 2 : 1;
      if (levels == 0) return pos;
      continue;
    }
    if (c == '[' || OpensDict(text, pos)) {
      if (depth + levels > kPdfMaxDepth) return kNoEnd;
      dicts[levels++] = c == '<';
      pos += c == '<' ? 2 : 1;
      // At the deepest nesting a container may only be empty.
      if (depth + levels > kPdfMaxDepth) {
        pos = SkipPdfSpace(text, pos);
        if (pos >= size || (c == '[' ? text[pos] != ']' : !ClosesDict(text, pos))) return kNoEnd;
      }
      continue;
    }
    if (c != '(' && c != '<') return kNoEnd;  // ) > ] { } where no value can start
    pos = ScalarEnd(text, pos);
    if (pos == kNoEnd) return kNoEnd;
  }
  return kNoEnd;
}

// The end of the object at pos (kNoEnd: none), its own nesting at depth: one pass with a
// stack of the open arrays and dictionaries, no call for each value. Arrays
// hold fewer than kMaxEntries values, dictionaries fewer than twice that.
std::size_t ObjectEnd(std::string_view text, std::size_t pos, int depth) {
  if (depth > kPdfMaxDepth) return kNoEnd;
  pos = SkipPdfSpace(text, pos);
  if (pos >= text.size()) return kNoEnd;
  if (text[pos] != '[' && !OpensDict(text, pos)) {
    return ScalarEnd(text, pos);
  }
  if (text.size() - pos < kMaxEntries) return ContainerEnd(text, pos, depth);
  struct Open {
    bool dict;
    std::size_t values;
  };
  Open open[kPdfMaxDepth + 1];
  int levels = 0;
  const std::size_t size = text.size();
  for (;;) {
    // One value at depth + levels, then as many containers as it closes.
    if (depth + levels > kPdfMaxDepth) return kNoEnd;
    pos = SkipPdfSpace(text, pos);
    if (pos >= size) return kNoEnd;
    bool opened = true;  // a container just opened has no value yet
    if (OpensDict(text, pos)) {
      open[levels++] = {true, 0};
      pos += 2;
    } else if (text[pos] == '[') {
      open[levels++] = {false, 0};
      ++pos;
    } else {
      pos = ScalarEnd(text, pos);
      if (pos == kNoEnd) return kNoEnd;
      opened = false;
    }
    // A value ends, and with it maybe the containers around it: each one
    // closed is a value of the one around it.
    for (;;) {
      if (levels == 0) return pos;
      Open& inner = open[levels - 1];
      if (!opened && ++inner.values == (inner.dict ? 2 * kMaxEntries : kMaxEntries)) return kNoEnd;
      opened = false;
      pos = SkipPdfSpace(text, pos);
      if (inner.dict ? ClosesDict(text, pos) : pos < size && text[pos] == ']') {
        pos += inner.dict ? 2 : 1;
        --levels;
        continue;
      }
      break;
    }
  }
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The number in text[at, at + count): fallback when the text ends before it,
// -1 when it is not all digits.
int Digits(std::string_view text, std::size_t at, std::size_t count, int fallback) {
  if (at >= text.size()) return fallback;
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A signature's contents are thousands of digits: a table decodes them.
constexpr std::array<signed char, 256> kHexDigits = [] {
  std::array<signed char, 256> digits{};
  for (int c = 0; c < 256; ++c) {
    digits[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                : -1);
  }
  return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

}  // namespace

std::optional<std::int64_t> ParsePdfDate(std::string_view text) {
  if (text.substr(0, 2) == "D:") text.remove_prefix(2);
  const int year = Digits(text, 0, 4, -1);
  if (year < 0) return std::nullopt;
  const int month = Digits(text, 4, 2, 1), day = Digits(text, 6, 2, 1);
  const int hour = Digits(text, 8, 2, 0), minute = Digits(text, 10, 2, 0);
  const int second = Digits(text, 12, 2, 0);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  std::int64_t offset = 0;
  if (text.size() > 14 && (text[14] == '+' || text[14] == '-')) {
    const int zone_hours = Digits(text, 15, 2, 0), zone_minutes = Digits(text, 18, 2, 0);
    if (zone_hours < 0 || zone_hours > 23 || zone_minutes < 0 || zone_minutes > 59)
      return std::nullopt;
    offset = (zone_hours * 60 + zone_minutes) * 60;
    if (text[14] == '-') offset = -offset;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  const std::int64_t days = sys_days{date}.time_since_epoch().count();
  return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::string PdfDateUtc(std::int64_t when) {
  const LocalTime t = ToUtc(when);
  char text[32];
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

bool PdfNameIs(std::string_view written, std::string_view name) {
  // Up to the first #, a name reads as it is written; #xx only shortens it.
  if (written.size() < name.size()) return false;
  const std::size_t common = std::min(written.size(), name.size());
  std::size_t same = 0;
  while (same < common && written[same] == name[same] && written[same] != '#') ++same;
  if (same == written.size()) return same == name.size();
  if (written[same] != '#') return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < written.size(); ++i, ++at) {
    char c = written[i];
    if (c == '#' && i + 2 < written.size() && HexDigit(written[i + 1]) >= 0 &&
        HexDigit(written[i + 2]) >= 0) {
      c = static_cast<char>(HexDigit(written[i + 1]) << 4 | HexDigit(written[i + 2]));
      i += 2;
    }
    if (at >= name.size() || name[at] != c) return false;
  }
  return at == name.size();
}

std::optional<std::vector<unsigned char>> DecodeHexPairs(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> out(digits.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int high = HexDigit(digits[2 * i]), low = HexDigit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return out;
}

std::optional<std::string> DecodePdfString(std::string_view value, std::size_t limit) {
  value = Trim(value);
  std::string out;
  auto put = [&out, limit](char c) {
    if (out.size() < limit) out += c;
  };
  if (value.size() >= 2 && value.front() == '<' && value.back() == '>' && value[1] != '<') {
    int high = -1;
    for (char c : value.substr(1, value.size() - 2)) {
      if (IsSpace(c)) continue;
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      if (high < 0) {
        high = digit;
      } else {
        put(static_cast<char>(high << 4 | digit));
        high = -1;
      }
    }
    if (high >= 0) put(static_cast<char>(high << 4));  // an odd last digit is followed by 0
    return out;
  }
  if (value.empty() || value.front() != '(') return std::nullopt;
  int depth = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      c = value[++i];
      if (c >= '0' && c <= '7') {  // up to three octal digits
        int code = c - '0';
        for (int k = 0; k < 2 && i + 1 < value.size() && value[i + 1] >= '0' && value[i + 1] <= '7';
             ++k)
          code = code * 8 + (value[++i] - '0');
        c = static_cast<char>(code);
      } else if (c == '\r' || c == '\n') {  // a line continued
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        continue;
      } else {
        const char* from = "nrtbf";
        const char* to = "\n\r\t\b\f";
        if (const char* k = std::strchr(from, c); k != nullptr && c != '\0') c = to[k - from];
      }
    } else if (c == '(') {
      if (depth++ == 0) continue;
    } else if (c == ')') {
      if (--depth == 0) return i + 1 == value.size() ? std::optional(out) : std::nullopt;
    } else if (c == '\r') {  // an end of line reads as \n
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
      c = '\n';
    }
    put(c);
  }
  return std::nullopt;
}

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

std::string_view NextPdfToken(std::string_view text, std::size_t& pos) {
  pos = SkipPdfSpace(text, pos);
  const std::size_t begin = pos;
  pos = TokenEnd(text, pos);
  return text.substr(begin, pos - begin);
}

std::optional<std::size_t> PdfObjectEnd(std::string_view text, std::size_t pos) {
  const std::size_t end = ObjectEnd(text, pos, 0);
  if (end == kNoEnd) return std::nullopt;
  return end;
}

bool ParsePdfDictInto(std::string_view text, std::size_t pos, std::vector<PdfEntry>& entries,
                      std::size_t* end) {
  entries.clear();
  pos = SkipPdfSpace(text, pos);
  if (pos >= text.size() || !OpensDict(text, pos)) return false;
  pos += 2;
  while (entries.size() < kMaxEntries) {
    pos = SkipPdfSpace(text, pos);
    if (ClosesDict(text, pos)) {
      if (end != nullptr) *end = pos + 2;
      return true;
    }
    if (pos >= text.size() || text[pos] != '/') return false;
    const std::size_t key_end = TokenEnd(text, pos + 1);
    const std::size_t value_begin = SkipPdfSpace(text, key_end);
    std::size_t after = ObjectEnd(text, value_begin, 1);
    if (after == kNoEnd) return false;
    // "N G R" is one value.
    if (IsInteger(text.substr(value_begin, after - value_begin))) {
      std::size_t p = after;
      const auto generation = NextPdfToken(text, p);
      const auto r = NextPdfToken(text, p);
      if (IsInteger(generation) && r.size() == 1 && r[0] == 'R') after = p;
    }
    entries.push_back(
        {text.substr(pos, key_end - pos), text.substr(value_begin, after - value_begin)});
    pos = after;
  }
  return false;
}

std::optional<std::vector<PdfEntry>> ParsePdfDict(std::string_view text, std::size_t pos,
                                                  std::size_t* end) {
  std::vector<PdfEntry> entries;
  entries.reserve(8);  // more than most hold: one allocation
  if (!ParsePdfDictInto(text, pos, entries, end)) return std::nullopt;
  return entries;
}

std::optional<std::string_view> PdfLookup(const std::vector<PdfEntry>& entries,
                                          std::string_view key) {
  return PdfLookup(PdfEntries(entries.data(), entries.size()), key);
}

std::optional<std::string_view> PdfLookup(PdfEntries entries, std::string_view key) {
  // The result is built once, where it is returned: a local optional copied
  // out is read back whole after its flag was written alone, a stall.
  const PdfEntry* found = nullptr;
  for (const auto& entry : entries) {
    if (!PdfNameIs(entry.key, key)) continue;
    if (found != nullptr) return std::nullopt;
    found = &entry;
  }
  if (found == nullptr) return std::nullopt;
  return found->value;
}

std::optional<std::uint64_t> ParsePdfUnsigned(std::string_view text) {
  // A token is usually all there is: no white space to trim.
  if (!text.empty() && (IsSpace(text.front()) || IsSpace(text.back()))) text = Trim(text);
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<PdfRef> ParsePdfRef(std::string_view text) {
  std::size_t pos = 0;
  const auto number = ParsePdfUnsigned(NextPdfToken(text, pos));
  const auto generation = ParsePdfUnsigned(NextPdfToken(text, pos));
  const auto r = NextPdfToken(text, pos);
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
  refs.reserve(std::min<std::size_t>(inside.size() / 6 + 1, 4096));
  std::size_t pos = 0;
  while (SkipPdfSpace(inside, pos) < inside.size()) {
    std::uint64_t number = 0, generation = 0;
    if (!NextPdfUnsigned(inside, pos, &number) || !NextPdfUnsigned(inside, pos, &generation) ||
        !IsKeywordR(inside, pos) || number > 0xFFFFFFFFu || generation > 0xFFFFu ||
        refs.size() >= kMaxEntries)
      return std::nullopt;
    refs.push_back({static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(generation)});
  }
  return refs;
}

std::optional<std::vector<PdfEntry>> ReadPdfObjectDict(std::string_view text, std::uint64_t offset,
                                                       PdfRef ref) {
  if (offset >= text.size()) return std::nullopt;
  auto pos = static_cast<std::size_t>(offset);
  const auto number = ParsePdfUnsigned(NextPdfToken(text, pos));
  const auto generation = ParsePdfUnsigned(NextPdfToken(text, pos));
  if (number != ref.number || generation != ref.generation || NextPdfToken(text, pos) != "obj")
    return std::nullopt;
  return ParsePdfDict(text, pos);
}

std::optional<std::uint64_t> PdfXrefSection::Find(std::uint32_t number) const {
  for (const auto& [n, offset] : offsets)
    if (n == number) return offset;
  return std::nullopt;
}

std::optional<PdfXrefSection> ReadPdfXref(std::string_view text, std::uint64_t offset,
                                          std::size_t most_rows, bool* too_many) {
  if (offset >= text.size()) return std::nullopt;
  auto pos = static_cast<std::size_t>(offset);
  if (NextPdfToken(text, pos) != "xref") return std::nullopt;
  PdfXrefSection section;
  for (;;) {
    // A subsection starts with a digit; anything else may be the trailer.
    pos = SkipPdfSpace(text, pos);
    std::size_t peek = pos;
    const auto word =
        pos < text.size() && IsDigit(text[pos]) ? std::string_view() : NextPdfToken(text, peek);
    if (word == "trailer") {
      auto trailer = ParsePdfDict(text, peek);
      if (!trailer) return std::nullopt;
      section.trailer_at = SkipPdfSpace(text, peek);
      section.trailer = std::move(*trailer);
      return section;
    }
    std::uint64_t first_number = 0, rows = 0;
    const bool numbered = NextPdfUnsigned(text, pos, &first_number);
    const bool counted = numbered && NextPdfUnsigned(text, pos, &rows);
    const auto first = numbered ? std::optional(first_number) : std::nullopt;
    const auto count = counted ? std::optional(rows) : std::nullopt;
    // Each entry takes 20 bytes: a count the rest of the file cannot hold is a lie.
    if (!first || !count || *count > (text.size() - pos) / 18 || *first > 0xFFFFFFFFu ||
        section.rows.size() + *count > kMaxEntries)
      return std::nullopt;
    if (section.rows.size() + *count > most_rows) {
      if (too_many != nullptr) *too_many = true;
      return std::nullopt;
    }
    for (std::uint64_t i = 0; i < *count; ++i) {
      // Rows as the format writes them, 20 bytes, are read without tokens.
      if (const std::size_t row = SkipPdfSpace(text, pos); IsPlainXrefRow(text, row)) {
        const auto number = static_cast<std::uint32_t>(*first + i);
        if (*first + i > 0xFFFFFFFFu) return std::nullopt;
        const std::uint64_t at = DigitsValue(text.substr(row, 10));
        const auto generation = static_cast<std::uint32_t>(DigitsValue(text.substr(row + 11, 5)));
        const bool in_use = text[row + 17] == 'n';
        section.rows.push_back({number, at, generation, in_use});
        if (in_use && generation == 0) section.offsets.emplace_back(number, at);
        pos = row + 18;
        continue;
      }
      const auto at = ParsePdfUnsigned(NextPdfToken(text, pos));
      const auto generation = ParsePdfUnsigned(NextPdfToken(text, pos));
      const auto kind = NextPdfToken(text, pos);
      if (!at || !generation || (kind != "n" && kind != "f") || *first + i > 0xFFFFFFFFu ||
          *generation > 0xFFFFu)
        return std::nullopt;
      const auto number = static_cast<std::uint32_t>(*first + i);
      section.rows.push_back({number, *at, static_cast<std::uint32_t>(*generation), kind == "n"});
      if (kind == "n" && *generation == 0) section.offsets.emplace_back(number, *at);
    }
  }
}

std::optional<std::uint64_t> FindPdfStartXref(std::string_view text) {
  const std::size_t from = text.size() > 1024 ? text.size() - 1024 : 0;
  const std::size_t at = text.substr(from).rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t pos = from + at + 9;
  return ParsePdfUnsigned(NextPdfToken(text, pos));
}

}  // namespace fm
