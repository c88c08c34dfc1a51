// The signature reader: find the last signature dictionary in the window at
// the end and check its byte ranges; the signature itself is VerifyCms's.
#include "sign/VerifySignature.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include "sign/PdfSyntax.h"
#include "sign/VerifyCms.h"

namespace fm {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of the signature dictionary that holds the last "/ByteRange".
std::optional<std::vector<PdfEntry>> LastSignatureDict(std::string_view tail) {
  const std::size_t range = tail.rfind("/ByteRange");
  // The object header before it: "N G obj", not the "endobj" of an earlier one.
  std::size_t at = range;
  while (at != std::string_view::npos && at > 0) {
    at = tail.rfind("obj", at - 1);
    if (at == std::string_view::npos) break;
    const bool header =
        at > 0 && (tail[at - 1] == ' ' || tail[at - 1] == '\n' || tail[at - 1] == '\r');
    if (!header) continue;
    std::size_t end = 0;
    auto dict = ParsePdfDict(tail, at + 3, &end);
    if (!dict || end <= range) return std::nullopt;
    return dict;
  }
  return std::nullopt;
}

}  // namespace

SignatureReader::SignatureReader(const TrustStore& trust)
    : trust_(trust), digests_(std::make_unique<SignedDigests>()) {}

SignatureReader::~SignatureReader() = default;

void SignatureReader::Feed(const unsigned char* data, std::size_t size) {
  total_ += size;
  // Bytes further than the window from the end cannot hold the signature:
  // they are hashed and dropped, so memory stays bounded.
  while (size > 0) {
    const std::size_t take = std::min(size, kSignatureWindow);
    window_.insert(window_.end(), data, data + take);
    data += take;
    size -= take;
    if (window_.size() > 2 * kSignatureWindow) {
      const std::size_t drop = window_.size() - kSignatureWindow;
      digests_->Update(window_.data(), drop);
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
  }
}

SignatureCheck SignatureReader::Finish() {
  SignatureCheck check;
  const std::string_view tail(reinterpret_cast<const char*>(window_.data()), window_.size());
  if (tail.find("/ByteRange") == std::string_view::npos) return check;
  check.status = SignatureStatus::kMismatch;
  auto fail = [&check](const char* problem) {
    check.problem = problem;
    return check;
  };

  const auto dict = LastSignatureDict(tail);
  if (!dict) return fail("the signature dictionary cannot be read");
  std::optional<std::time_t> signing_time;
  if (const auto m = PdfLookup(*dict, "/M")) signing_time = ParsePdfDate(*m, &check.time);
  const std::string_view range_text = PdfLookup(*dict, "/ByteRange").value_or("");
  const std::string_view contents = PdfLookup(*dict, "/Contents").value_or("");
  std::uint64_t r[4] = {};
  {
    if (range_text.size() < 2 || range_text.front() != '[' || range_text.back() != ']')
      return fail("the byte ranges cannot be read");
    std::string_view inside = range_text.substr(1, range_text.size() - 2);
    std::size_t pos = 0;
    for (auto& value : r) {
      pos = SkipPdfSpace(inside, pos);
      const std::size_t begin = pos;
      while (pos < inside.size() && inside[pos] >= '0' && inside[pos] <= '9') ++pos;
      const auto number = ParsePdfUnsigned(inside.substr(begin, pos - begin));
      if (!number) return fail("the byte ranges cannot be read");
      value = *number;
    }
    if (SkipPdfSpace(inside, pos) != inside.size()) return fail("the byte ranges cannot be read");
  }
  const std::uint64_t window_start = total_ - window_.size();
  const std::uint64_t contents_at =
      window_start + static_cast<std::uint64_t>(contents.data() - tail.data());
  if (contents.size() < 2 || contents.front() != '<' || contents.back() != '>')
    return fail("the signature's contents cannot be read");
  // The ranges must be the whole file but the signature's own contents.
  if (r[0] != 0 || r[1] != contents_at || r[2] != contents_at + contents.size() ||
      r[3] != total_ - r[2])
    return fail("the signature does not cover the whole document");
  const std::string_view hex = contents.substr(1, contents.size() - 2);
  if (hex.size() % 2 != 0 || hex.size() > 2 * kMaxSignatureDer)
    return fail("the signature's contents cannot be read");
  std::vector<unsigned char> der(hex.size() / 2);
  for (std::size_t i = 0; i < der.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return fail("the signature's contents cannot be read");
    der[i] = static_cast<unsigned char>(high << 4 | low);
  }
  // The digests of the two ranges: the first ends in the window.
  const auto first_end = static_cast<std::size_t>(r[1] - window_start);
  const auto second_begin = static_cast<std::size_t>(r[2] - window_start);
  digests_->Update(window_.data(), first_end);
  digests_->Update(window_.data() + second_begin, window_.size() - second_begin);
  window_.clear();

  SignatureCheck verified = CheckCmsSignature(std::move(der), *digests_, trust_, signing_time);
  verified.time = check.time;
  return verified;
}

SignatureCheck CheckSignatureFile(const std::filesystem::path& path, const TrustStore& trust) {
  SignatureCheck check;
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) {
    check.status = SignatureStatus::kMismatch;
    check.problem = "the file cannot be read";
    return check;
  }
  // The quick look: without "/ByteRange" near the end there is no signature.
  const std::streamoff tail = std::min<std::streamoff>(size, kSignatureWindow);
  std::vector<char> buffer(static_cast<std::size_t>(tail));
  in.seekg(size - tail);
  in.read(buffer.data(), tail);
  if (!in) {
    check.status = SignatureStatus::kMismatch;
    check.problem = "the file cannot be read";
    return check;
  }
  if (std::string_view(buffer.data(), buffer.size()).find("/ByteRange") == std::string_view::npos)
    return check;

  SignatureReader reader(trust);
  in.seekg(0);
  buffer.resize(64 * 1024);
  std::streamoff left = size;
  while (left > 0 && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::streamoff>(left, 64 * 1024)));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    reader.Feed(reinterpret_cast<const unsigned char*>(buffer.data()),
                static_cast<std::size_t>(got));
    left -= got;
  }
  if (left != 0) {
    check.status = SignatureStatus::kMismatch;
    check.problem = "the file cannot be read";
    return check;
  }
  return reader.Finish();
}

}  // namespace fm
