// The long-term update as outside checkers see it: the seal still holds over
// the whole file, what came before is left byte for byte, pdfsig reads both
// signatures as valid, qpdf finds the structure sound and `openssl ts -verify`
// accepts the document timestamp's token over the bytes it covers. A renewal
// appends another update whose store keeps every earlier reference; a report
// that cannot take one is refused whole.
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <regex>
#include <set>

#include "seal/Validate.h"
#include "signature/LongTermUpdate.h"
#include "signature/SignReport.h"
#include "signature/VerifySignature.h"
#include "support/HostileReports.h"
#include "support/RunCommand.h"
#include "support/ScratchDir.h"
#include "support/TestTsa.h"
#include "support/signing/SignTestSupport.h"
#include "timestamp/TimestampClient.h"
#include "trust/TrustAnchors.h"

namespace fm {
namespace {

using test::RunCommand;

bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// The timestamper of the command: the real client against the test's TSA,
// counting how often it was asked.
SignatureTimestamper Asking(const std::string& url, int* asked) {
  return [url, asked](std::span<const unsigned char> sha256, Reason& problem) {
    ++*asked;
    TimestampResult result = RequestTimestamp(url, sha256);
    if (!result.Ok()) {
      problem = result.why;
      return std::optional<std::vector<unsigned char>>();
    }
    return std::optional(std::move(result.token));
  };
}

// The object numbers of the last array of key ("/Certs") in text.
std::vector<std::string> LastArray(const std::string& text, const std::string& key) {
  const std::size_t at = text.rfind(key + " [");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return {};
  const std::size_t begin = at + key.size() + 2;
  const std::string list = text.substr(begin, text.find(']', begin) - begin);
  std::vector<std::string> refs;
  const std::regex ref(R"((\d+) 0 R)");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), ref); it != std::sregex_iterator();
       ++it)
    refs.push_back((*it)[1]);
  return refs;
}

class LongTermUpdateTest : public test::SignedReportSuite {
 protected:
  // The signature state validation gives bytes: the update is one of those
  // that may follow a signature.
  static void ExpectSigned(const std::vector<unsigned char>& bytes) {
    const TrustStore trust(TrustSettings{}, std::time(nullptr));
    const SignatureCheck check = CheckSignatureBytes(test::Text(bytes), trust);
    EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
  }

  // openssl's verdict on the last signature (a document timestamp) of bytes.
  test::CommandResult OpensslTsVerify(const std::vector<unsigned char>& bytes,
                                      const std::string& name) {
    const test::SignedParts parts = test::ExtractSignature(bytes);
    const std::string token = scratch.Write(name + ".tst", parts.der);
    const std::string data =
        scratch.Write(name + ".bin", {parts.content.begin(), parts.content.end()});
    return RunCommand("openssl ts -verify -data " + data + " -in " + token + " -token_in -CAfile " +
                      tsa.RootCertificate() + " -untrusted " + tsa.TsaCertificate());
  }

  test::TestTsa tsa;
  test::ScratchDir scratch;
};

TEST_F(LongTermUpdateTest, TheUpdateKeepsTheSealAndOutsideCheckersAcceptIt) {
  NEEDS_PROGRAMS("pdfsig", "qpdf", "openssl");
  int asked = 0;
  const LongTermUpdate update = AppendLongTermUpdate(*signed_, Asking(tsa.Url(), &asked));
  // Once to learn the TSA's certificates for the store, once for the token.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(update.field, "DocumentTimestamp1");
  const auto& bytes = update.bytes;
  ASSERT_GT(bytes.size(), signed_->size());
  EXPECT_TRUE(std::equal(signed_->begin(), signed_->end(), bytes.begin()));
  EXPECT_TRUE(ValidateReportBytes(bytes.data(), bytes.size()));
  ExpectSigned(bytes);
  // The signer's certificate and the TSA's chain (its certificate and root).
  EXPECT_EQ(update.certificates, 3u);
  EXPECT_EQ(update.crls, 0u);

  const std::string text = test::Text(bytes);
  const std::string tail = text.substr(signed_->size());
  EXPECT_TRUE(Contains(tail,
                       "/Type /DocTimeStamp\n/Filter /Adobe.PPKLite\n/SubFilter "
                       "/ETSI.RFC3161\n/ByteRange [0 "));
  EXPECT_TRUE(Contains(tail, "/Type /DSS\n/Certs ["));
  EXPECT_TRUE(std::regex_search(tail, std::regex(R"(/VRI <<\n/[0-9A-F]{40} << /Cert \[)")));
  EXPECT_FALSE(Contains(tail, "/M ("));

  const std::string path = scratch.Write("timestamped.pdf", bytes);
  const auto pdfsig = RunCommand("pdfsig " + path);
  EXPECT_TRUE(Contains(pdfsig.out, "Signature #1:")) << pdfsig.out;
  EXPECT_TRUE(Contains(pdfsig.out, "Signature #2:")) << pdfsig.out;
  // pdfsig 22.12 names no type for a document timestamp and verifies none:
  // it finds it, with its TSA, over the whole file.
  EXPECT_TRUE(Contains(pdfsig.out, "Signature Field Name: DocumentTimestamp1")) << pdfsig.out;
  EXPECT_TRUE(Contains(pdfsig.out, "Signer Certificate Common Name: Test TSA")) << pdfsig.out;
  const std::size_t first = pdfsig.out.find("Signature #1:");
  const std::size_t second = pdfsig.out.find("Signature #2:");
  EXPECT_TRUE(Contains(pdfsig.out.substr(first, second - first),
                       "Signature Validation: Signature is Valid"))
      << pdfsig.out;
  EXPECT_TRUE(Contains(pdfsig.out.substr(second), "Total document signed")) << pdfsig.out;

  const auto qpdf = RunCommand("qpdf --check " + path);
  EXPECT_EQ(qpdf.status, 0) << qpdf.out << qpdf.err;
  EXPECT_TRUE(Contains(qpdf.out, "No syntax or stream encoding errors")) << qpdf.out;

  const auto verified = OpensslTsVerify(bytes, "first");
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_TRUE(Contains(verified.out, "Verification: OK")) << verified.out << verified.err;
}

// The VRI entry of the signature lists its signer's certificates and, for a
// report signed with a timestamp, those its token carries too.
TEST_F(LongTermUpdateTest, TheSignaturesEntryListsItsOwnCertificates) {
  int asked = 0;
  const SignatureTimestamper timestamper = Asking(tsa.Url(), &asked);
  Reason problem;
  const std::vector<unsigned char> stamped = SignSealedReport(
      *sealed_, test::TestSigner(), std::time(nullptr), {}, &timestamper, &problem);
  ASSERT_TRUE(problem.empty()) << problem.English();
  const struct {
    const char* what;
    const std::vector<unsigned char>* report;
    std::size_t listed;
  } kCases[] = {
      {"signed without a timestamp", signed_, 1},
      {"signed with a timestamp", &stamped, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const LongTermUpdate update = AppendLongTermUpdate(*c.report, timestamper);
    const std::string tail = test::Text(update.bytes).substr(c.report->size());
    EXPECT_EQ(LastArray(tail, "/Cert").size(), c.listed) << tail.substr(0, 600);
    EXPECT_EQ(update.certificates, 3u);
    ExpectSigned(update.bytes);
  }
}

// A renewal: another update after the first, the same TSA's certificates
// already stored (one request), every earlier reference of the store kept.
TEST_F(LongTermUpdateTest, ARenewalAppendsAnotherUpdateAndTheStoreOnlyGrows) {
  NEEDS_PROGRAMS("openssl");
  int asked = 0;
  const LongTermUpdate first = AppendLongTermUpdate(*signed_, Asking(tsa.Url(), &asked));
  asked = 0;
  const LongTermUpdate renewed = AppendLongTermUpdate(first.bytes, Asking(tsa.Url(), &asked));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(renewed.field, "DocumentTimestamp2");
  EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.end(), renewed.bytes.begin()));
  EXPECT_TRUE(ValidateReportBytes(renewed.bytes.data(), renewed.bytes.size()));
  ExpectSigned(renewed.bytes);
  EXPECT_EQ(renewed.certificates, first.certificates);

  const std::string before = test::Text(first.bytes);
  const std::string after = test::Text(renewed.bytes);
  EXPECT_EQ(LastArray(after, "/Certs"), LastArray(before, "/Certs"));
  // The form and the page list the earlier fields and widgets, then the new one.
  for (const char* key : {"/Fields", "/Annots"}) {
    std::vector<std::string> grown = LastArray(before, key);
    const std::vector<std::string> now = LastArray(after, key);
    ASSERT_EQ(now.size(), grown.size() + 1) << key;
    grown.push_back(now.back());
    EXPECT_EQ(now, grown) << key;
  }
  const auto verified = OpensslTsVerify(renewed.bytes, "renewed");
  EXPECT_TRUE(Contains(verified.out, "Verification: OK")) << verified.out << verified.err;
}

// The TSA's certificate names a CRL on the test's server: the store keeps
// the list its issuer signed, and leaves out what cannot be had or checked.
TEST_F(LongTermUpdateTest, RevocationListsTheCertificatesNameAreStored) {
  std::vector<std::string> asked_for;
  const CrlFetcher http = [&asked_for](const std::string& url) {
    asked_for.push_back(url);
    HttpAnswer answer = HttpGet(url);
    return answer.Ok() ? std::optional(std::move(answer.body)) : std::nullopt;
  };
  int asked = 0;
  const LongTermUpdate update = AppendLongTermUpdate(*signed_, Asking(tsa.Url(), &asked), &http);
  EXPECT_EQ(update.crls, 1u);
  // Once per URL, however often the layout is made.
  EXPECT_EQ(asked_for, std::vector<std::string>{tsa.Url("/crl")});
  // What one run learnt serves its next report: one token, no second fetch.
  LongTermMemory memory;
  AppendLongTermUpdate(*signed_, Asking(tsa.Url(), &asked), &http, &memory);
  asked = 0;
  asked_for.clear();
  const LongTermUpdate next =
      AppendLongTermUpdate(*signed_, Asking(tsa.Url(), &asked), &http, &memory);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(asked_for.empty());
  EXPECT_EQ(next.crls, 1u);
  ExpectSigned(next.bytes);
  const std::string tail = test::Text(update.bytes).substr(signed_->size());
  EXPECT_TRUE(Contains(tail, "/CRLs [")) << tail.substr(0, 400);
  EXPECT_TRUE(ValidateReportBytes(update.bytes.data(), update.bytes.size()));
  ExpectSigned(update.bytes);

  const struct {
    const char* what;
    std::optional<std::vector<unsigned char>> gives;
  } kCases[] = {
      {"cannot be had", std::nullopt},
      {"no CRL", std::vector<unsigned char>{0x30, 0x03, 0x02, 0x01, 0x07}},
      {"another issuer's", std::vector<unsigned char>()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::optional<std::vector<unsigned char>> gives = c.gives;
    if (gives && gives->empty()) {
      // A list of the same name signed by another key.
      const auto signer = test::TestSigner().key.get();
      OpenSslPtr<X509_CRL, X509_CRL_free> crl(X509_CRL_new());
      const std::vector<X509Ptr> root = ReadCertificateFile(tsa.RootCertificate());
      ASSERT_EQ(root.size(), 1u);
      X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(root[0].get()));
      OpenSslPtr<ASN1_TIME, ASN1_TIME_free> now(ASN1_TIME_set(nullptr, std::time(nullptr)));
      X509_CRL_set1_lastUpdate(crl.get(), now.get());
      ASSERT_GT(X509_CRL_sign(crl.get(), signer, EVP_sha256()), 0);
      unsigned char* der = nullptr;
      const int size = i2d_X509_CRL(crl.get(), &der);
      gives = std::vector<unsigned char>(der, der + size);
      OPENSSL_free(der);
    }
    const CrlFetcher fetch = [&gives](const std::string&) { return gives; };
    const LongTermUpdate without =
        AppendLongTermUpdate(*signed_, Asking(tsa.Url(), &asked), &fetch);
    EXPECT_EQ(without.crls, 0u);
    EXPECT_FALSE(Contains(test::Text(without.bytes).substr(signed_->size()), "/CRLs"));
  }
}

TEST_F(LongTermUpdateTest, AReportThatCannotTakeAnUpdateIsRefusedWhole) {
  std::vector<unsigned char> tampered = *signed_;
  tampered[tampered.size() / 2] ^= 0x01;
  const std::vector<unsigned char> cut(sealed_->begin(), sealed_->end() - 40);
  struct Case {
    const char* what;
    const std::vector<unsigned char>* report;
    std::string url;
    const char* says;
  };
  // As many sections as validation follows: one more would make the report
  // invalid.
  const std::string signed_text = test::Text(*signed_);
  MemoryPdfSource source(signed_text);
  const int revisions = static_cast<int>(PdfDocument(source).Revisions());
  const std::string full_text =
      test::hostile::ManySections(signed_text, static_cast<int>(kPdfMaxSections) - revisions);
  const std::vector<unsigned char> full(full_text.begin(), full_text.end());
  const std::string unreachable = test::TestTsa::UnreachableUrl();
  const Case cases[] = {
      {"as many sections as a reader follows", &full, tsa.Url(), "as many updates as a report may"},
      {"unsigned", sealed_, tsa.Url(), "it is not signed"},
      {"seal broken", &tampered, tsa.Url(), "no valid seal"},
      {"no report", &cut, tsa.Url(), "no valid seal"},
      {"TSA unreachable", signed_, unreachable, "cannot be reached"},
      {"TSA refuses", signed_, tsa.Url("/rejection"), "refused"},
  };
  for (const Case& c : cases) {
    int asked = 0;
    try {
      AppendLongTermUpdate(*c.report, Asking(c.url, &asked));
      ADD_FAILURE() << c.what << ": updated";
    } catch (const SigningError& e) {
      EXPECT_TRUE(Contains(e.what(), c.says)) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace fm
