// The signature reader: find the last signature dictionary in the window at
// the end, check its byte ranges and DER by hand, then let OpenSSL verify.
#include "sign/VerifySignature.h"

#include <openssl/cms.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include "sign/OpenSsl.h"
#include "sign/PdfSyntax.h"

#ifndef FROSTMARK_TRUST_DIR
#define FROSTMARK_TRUST_DIR "/etc/frostmark/trusted"
#endif

namespace fm {
namespace {

// Nesting of DER the reader follows; CMS with certificates needs about a dozen.
constexpr int kMaxDerDepth = 32;
// Certificates taken from one trust folder.
constexpr int kMaxFolderFiles = 1000;

constexpr std::array<int, 3> kDigestNids = {NID_sha256, NID_sha384, NID_sha512};

const EVP_MD* DigestOf(int nid) {
  switch (nid) {
    case NID_sha256:
      return EVP_sha256();
    case NID_sha384:
      return EVP_sha384();
    default:
      return EVP_sha512();
  }
}

// Reads one DER header at p (n bytes left): tag and content length. The
// indefinite length of BER is refused.
bool DerHeader(const unsigned char* p, std::size_t n, std::size_t* header, std::size_t* length,
               bool* constructed) {
  std::size_t i = 0;
  if (n < 2) return false;
  *constructed = (p[0] & 0x20) != 0;
  if ((p[i++] & 0x1F) == 0x1F) {
    for (int k = 0;; ++k) {
      if (i >= n || k == 4) return false;
      if ((p[i++] & 0x80) == 0) break;
    }
  }
  if (i >= n) return false;
  const unsigned char first = p[i++];
  if (first < 0x80) {
    *length = first;
  } else {
    const std::size_t digits = first & 0x7F;
    if (digits == 0 || digits > 4 || n - i < digits) return false;
    *length = 0;
    for (std::size_t k = 0; k < digits; ++k) *length = *length << 8 | p[i++];
  }
  *header = i;
  return *length <= n - i;
}

// Whether the n bytes at p are a sequence of well-formed DER elements.
bool DerWellFormed(const unsigned char* p, std::size_t n, int depth) {
  if (depth > kMaxDerDepth) return false;
  while (n > 0) {
    std::size_t header = 0;
    std::size_t length = 0;
    bool constructed = false;
    if (!DerHeader(p, n, &header, &length, &constructed)) return false;
    if (constructed && !DerWellFormed(p + header, length, depth + 1)) return false;
    p += header + length;
    n -= header + length;
  }
  return true;
}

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

void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }

X509StorePtr MakeStore(const TrustSettings& trust) {
  X509StorePtr store(X509_STORE_new());
  if (!store) return store;
  for (const auto& file : trust.files) X509_STORE_load_file(store.get(), file.string().c_str());
  for (const auto& folder : trust.folders) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      const auto ext = it->path().extension();
      if ((ext == ".pem" || ext == ".crt") && it->is_regular_file(error) &&
          ++count <= kMaxFolderFiles)
        X509_STORE_load_file(store.get(), it->path().string().c_str());
    }
  }
  if (trust.system_store) X509_STORE_set_default_paths(store.get());
  TakeOpenSslError();  // a file that was no certificate makes it untrusted, nothing more
  return store;
}

}  // namespace

struct SignatureReader::Digests {
  std::array<EvpMdCtxPtr, 3> contexts;
  Digests() {
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      contexts[i].reset(EVP_MD_CTX_new());
      EVP_DigestInit_ex(contexts[i].get(), DigestOf(kDigestNids[i]), nullptr);
    }
  }
  void Update(const unsigned char* data, std::size_t size) {
    for (auto& ctx : contexts) EVP_DigestUpdate(ctx.get(), data, size);
  }
};

std::vector<std::filesystem::path> DefaultTrustFolders() {
  std::vector<std::filesystem::path> folders;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
    folders.push_back(std::filesystem::path(data) / "frostmark" / "trusted");
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    folders.push_back(std::filesystem::path(home) / ".local" / "share" / "frostmark" / "trusted");
  folders.emplace_back(FROSTMARK_TRUST_DIR);
  return folders;
}

SignatureReader::SignatureReader(TrustSettings trust)
    : trust_(std::move(trust)), digests_(std::make_unique<Digests>()) {}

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
  if (const auto m = PdfLookup(*dict, "/M")) ParsePdfDate(*m, &check.time);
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
  std::size_t header = 0;
  std::size_t length = 0;
  bool constructed = false;
  if (!DerHeader(der.data(), der.size(), &header, &length, &constructed) || der[0] != 0x30 ||
      !DerWellFormed(der.data(), header + length, 0) ||
      std::any_of(der.begin() + static_cast<std::ptrdiff_t>(header + length), der.end(),
                  [](unsigned char b) { return b != 0; }))
    return fail("the signature is not well-formed");
  der.resize(header + length);

  // The digests of the two ranges: the first ends in the window.
  const auto first_end = static_cast<std::size_t>(r[1] - window_start);
  const auto second_begin = static_cast<std::size_t>(r[2] - window_start);
  digests_->Update(window_.data(), first_end);
  digests_->Update(window_.data() + second_begin, window_.size() - second_begin);
  window_.clear();

  const unsigned char* p = der.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
    TakeOpenSslError();
    return fail("the signature is not a CMS signature");
  }
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  if (infos == nullptr || sk_CMS_SignerInfo_num(infos) != 1)
    return fail("the signature has not exactly one signer");
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
  CMS_set1_signers_certs(cms.get(), nullptr, 0);
  TakeOpenSslError();
  X509* signer = nullptr;
  X509_ALGOR* digest_alg = nullptr;
  CMS_SignerInfo_get0_algs(si, nullptr, &signer, &digest_alg, nullptr);
  if (signer == nullptr) return fail("the signer's certificate is missing");
  check.subject = CertificateSubject(signer);
  check.fingerprint = CertificateFingerprint(signer);

  const ASN1_OBJECT* digest_oid = nullptr;
  X509_ALGOR_get0(&digest_oid, nullptr, nullptr, digest_alg);
  const int nid = OBJ_obj2nid(digest_oid);
  const auto which = std::find(kDigestNids.begin(), kDigestNids.end(), nid);
  if (which == kDigestNids.end()) return fail("the signature's digest algorithm is not supported");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_DigestFinal_ex(
      digests_->contexts[static_cast<std::size_t>(which - kDigestNids.begin())].get(), digest,
      &digest_size);
  const auto* signed_digest = static_cast<const ASN1_OCTET_STRING*>(CMS_signed_get0_data_by_OBJ(
      si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
  if (signed_digest == nullptr ||
      ASN1_STRING_length(signed_digest) != static_cast<int>(digest_size) ||
      std::memcmp(ASN1_STRING_get0_data(signed_digest), digest, digest_size) != 0)
    return fail("the document was changed after it was signed");
  if (CMS_SignerInfo_verify(si) != 1) {
    TakeOpenSslError();
    return fail("the signature value is wrong");
  }
  check.status = SignatureStatus::kSigned;

  // Trust: the signer's certificate with the ones the signature carries, to a
  // certificate the auditor trusts, at the time the signature states.
  X509StorePtr store = MakeStore(trust_);
  X509StoreCtxPtr ctx(X509_STORE_CTX_new());
  OpenSslPtr<STACK_OF(X509), FreeCertificates> chain(CMS_get1_certs(cms.get()));
  if (!store || !ctx || X509_STORE_CTX_init(ctx.get(), store.get(), signer, chain.get()) != 1) {
    check.problem = "the trust store cannot be set up: " + TakeOpenSslError();
    return check;
  }
  X509_STORE_CTX_set_flags(ctx.get(), X509_V_FLAG_PARTIAL_CHAIN);
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SMIME_SIGN);
  std::string ignored;
  if (const auto m = PdfLookup(*dict, "/M")) {
    if (const auto when = ParsePdfDate(*m, &ignored)) X509_STORE_CTX_set_time(ctx.get(), 0, *when);
  }
  check.trusted = X509_verify_cert(ctx.get()) == 1;
  if (!check.trusted)
    check.problem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
  TakeOpenSslError();
  return check;
}

SignatureCheck CheckSignatureFile(const std::filesystem::path& path, const TrustSettings& trust) {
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

std::string SignatureStateText(const SignatureCheck& check) {
  switch (check.status) {
    case SignatureStatus::kNotSigned:
      return "not signed";
    case SignatureStatus::kMismatch:
      return "signature does not match: " + check.problem;
    case SignatureStatus::kSigned:
      break;
  }
  std::string text = "signed by " + check.subject + " (SHA-256 " + check.fingerprint;
  if (!check.time.empty()) text += ", at " + check.time;
  text += "), ";
  text += check.trusted ? "trusted" : "not trusted: " + check.problem;
  return text;
}

}  // namespace fm
