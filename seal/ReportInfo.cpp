// A small reader of a PDF's document information: enough for the dictionary
// this program writes, careful with any other.
#include "seal/ReportInfo.h"

#include <cctype>

#include "platform/FileStream.h"

namespace fm {
namespace {

constexpr std::size_t kMaxNumber = 64;
constexpr std::size_t kMaxFile = 16 << 20;

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f'; }

// The literal string "(...)" at the start of text, with its escapes and nested
// parentheses, at most limit bytes; nullopt when text holds none.
std::optional<std::string> LiteralString(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size() || text[i] != '(') return std::nullopt;
  std::string value;
  int depth = 1;
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
      if (c == 'n') c = '\n';
      if (c == 'r') c = '\r';
      if (c == 't') c = '\t';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return value;
    }
    if (value.size() < limit) value += c;
  }
  return std::nullopt;
}

// The value of key (e.g. "/Title") in the dictionary text, when it is a literal string.
std::optional<std::string> Entry(std::string_view dictionary, std::string_view key,
                                 std::size_t limit) {
  for (std::size_t at = dictionary.find(key); at != std::string_view::npos;
       at = dictionary.find(key, at + 1)) {
    const std::size_t after = at + key.size();
    // "/Title" but not "/TitleX".
    if (after < dictionary.size() && std::isalnum(static_cast<unsigned char>(dictionary[after]))) {
      continue;
    }
    return LiteralString(dictionary.substr(after), limit);
  }
  return std::nullopt;
}

// The number in text[at, at + count): fallback when the text ends before it,
// -1 when it is not all digits.
int Digits(std::string_view text, std::size_t at, std::size_t count, int fallback) {
  if (at >= text.size()) return fallback;
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "D:YYYYMMDDHHmmSSOHH'mm'" (everything after the year optional) as a Unix time.
std::optional<std::int64_t> PdfDate(std::string_view text) {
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
    if (zone_hours < 0 || zone_minutes < 0) return std::nullopt;
    offset = (zone_hours * 60 + zone_minutes) * 60;
    if (text[14] == '-') offset = -offset;
  }
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

// The text of object "number generation obj" up to its "endobj".
std::string_view ObjectText(std::string_view pdf, std::string_view reference) {
  const std::string header = std::string(reference) + " obj";
  for (std::size_t at = pdf.rfind(header); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : pdf.rfind(header, at - 1)) {
    if (at > 0 && !IsSpace(pdf[at - 1])) continue;  // "11 0 obj" is not "1 0 obj"
    const std::size_t end = pdf.find("endobj", at);
    return pdf.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  }
  return {};
}

}  // namespace

ReportInfo ParseReportInfo(std::string_view pdf) {
  ReportInfo info;
  const std::size_t trailer = pdf.rfind("/Info");
  if (trailer == std::string_view::npos) return info;
  // "/Info 7 0 R": the reference without its "R".
  std::size_t i = trailer + 5;
  std::string reference;
  for (int part = 0; part < 2; ++part) {
    while (i < pdf.size() && IsSpace(pdf[i])) ++i;
    const std::size_t start = i;
    while (i < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf[i])) && i - start < 10)
      ++i;
    if (i == start) return info;
    reference += (part ? " " : "") + std::string(pdf.substr(start, i - start));
  }
  const std::string_view dictionary = ObjectText(pdf, reference);
  if (const auto number = Entry(dictionary, "/Title", kMaxNumber)) info.number = *number;
  if (const auto date = Entry(dictionary, "/CreationDate", 64)) info.created = PdfDate(*date);
  return info;
}

ReportInfo ReadReportInfo(const std::string& path) {
  // Only a regular file of sensible size is read; TFileStream opens nothing
  // else and never waits on a FIFO swapped in.
  std::string bytes;
  try {
    TFileStream file(path);
    if (file.Size() > kMaxFile) return {};
    bytes.resize(static_cast<std::size_t>(file.Size()));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const std::size_t n = file.Read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
  } catch (const Exception&) {
    return {};
  }
  return ParseReportInfo(bytes);
}

}  // namespace fm
