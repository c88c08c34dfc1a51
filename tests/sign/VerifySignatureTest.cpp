// Reading and checking a report's signature: the states a person sees, trust,
// and files built to hurt the reader.
#include <gtest/gtest.h>

#include <cstring>

#include "SignTestSupport.h"
#include "sign/SignReport.h"
#include "sign/SigningIdentity.h"
#include "sign/VerifySignature.h"
#include "support/ScratchDir.h"

namespace fm {
namespace {

// The time of validation: after the test report's signing time.
constexpr std::time_t kNow = 1797100000;

// Feeds report bytes to a signature reader and checks the state that comes out: not signed,
// signed, trusted, or not matching. This helper builds a trust store for a fixed time, passes the
// bytes in pieces of the given size and returns what Finish concludes; a piece of 0 means all at
// once, and the added 1 keeps the loop's step above zero even for no bytes. The tests take the
// suite's shared sealed and signed reports, alter copies of them, and go from ordinary reports
// through changed ones to malformed structure.
SignatureCheck Check(const std::vector<unsigned char>& bytes, TrustSettings trust = {{}, {}, false},
                     std::size_t piece = 0) {
  const TrustStore store(std::move(trust), kNow);
  SignatureReader reader(store);
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  return reader.Finish();
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class VerifySignatureTest : public test::SignedReportSuite {
 protected:
  // A new folder for each test, while the reports come from the suite and are shared.
  test::ScratchDir scratch;
};

TEST_F(VerifySignatureTest, UnsignedSignedAndTrusted) {
  EXPECT_EQ(Check(*sealed_).status, SignatureStatus::kNotSigned);
  EXPECT_EQ(SignatureStateText(Check(*sealed_)), "not signed");

  const X509* cert = test::TestSigner().certificate.get();
  // Whole, in large pieces and in pieces of 7, which are shorter than the 10 characters of
  // "/ByteRange", so that key is always split between calls.
  for (std::size_t piece : {std::size_t{0}, std::size_t{1000}, std::size_t{7}}) {
    const SignatureCheck check = Check(*signed_, {{}, {}, false}, piece);
    EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
    EXPECT_EQ(check.subject, CertificateSubject(cert));
    EXPECT_NE(check.subject.find("CN=Cold room 3"), std::string::npos) << check.subject;
    EXPECT_EQ(check.fingerprint, CertificateFingerprint(cert));
    // This is the signing time, 1797000000, and not the later kNow.
    EXPECT_EQ(check.time, "2026-12-11 14:40:00 UTC");
    // Without any trust settings the signature still counts as signed; status and trust are
    // separate answers.
    EXPECT_FALSE(check.trusted);
  }

  // Trusted by a file the auditor names, or one in a trust folder.
  const std::string pem = CertificatePem(cert);
  const std::string file = scratch.Write("signer.pem", Bytes(pem));
  const SignatureCheck by_file = Check(*signed_, {{file}, {}, false});
  EXPECT_TRUE(by_file.trusted) << by_file.problem;
  EXPECT_EQ(SignatureStateText(by_file), "signed by " + by_file.subject + " (SHA-256 " +
                                             by_file.fingerprint +
                                             ", at 2026-12-11 14:40:00 UTC), trusted");
  // Works because signer.pem was written to this folder above; the folder is named here and no
  // file.
  EXPECT_TRUE(Check(*signed_, {{}, {scratch.path()}, false}).trusted);
  // Another certificate trusts nothing.
  const SigningKey other =
      CreateSelfSignedKey("CN=Someone else", 3650, SigningKeyKind::kEcdsaP256, 1790000000);
  const std::string other_file =
      scratch.Write("other.crt", Bytes(CertificatePem(other.certificate.get())));
  const SignatureCheck untrusted = Check(*signed_, {{other_file}, {}, false});
  EXPECT_EQ(untrusted.status, SignatureStatus::kSigned);
  EXPECT_FALSE(untrusted.trusted);
  EXPECT_NE(SignatureStateText(untrusted).find("not trusted: "), std::string::npos);

  // The file reader gives the same, and reads only the tail of an unsigned file.
  const TrustStore store({{file}, {}, false}, kNow);
  EXPECT_TRUE(CheckSignatureFile(scratch.Write("s.pdf", *signed_), store).trusted);
  EXPECT_EQ(CheckSignatureFile(scratch.Write("u.pdf", *sealed_), store).status,
            SignatureStatus::kNotSigned);
  // A file that cannot be read must not pass for an unsigned one, so the status is a mismatch.
  EXPECT_EQ(CheckSignatureFile(scratch / "missing.pdf", store).status, SignatureStatus::kMismatch);
}

TEST_F(VerifySignatureTest, AChangeResealedOrNotDoesNotMatch) {
  // The seal of this copy is correct again, so the digest in the signature is what gives the
  // change away.
  const auto forged = test::ForgeAndReseal(*signed_);
  const SignatureCheck check = Check(forged);
  EXPECT_EQ(check.status, SignatureStatus::kMismatch);
  EXPECT_EQ(check.problem, "the document was changed after it was signed");

  // Bytes appended after the signature are not covered by it.
  auto appended = *signed_;
  // The file is now one byte longer than the end of the second range.
  appended.push_back('\n');
  EXPECT_EQ(Check(appended).problem, "the signature does not cover the whole document");

  // A changed signature value (a digit of the DER outside the free bits).
  auto value = *signed_;
  const std::size_t contents = std::string(value.begin(), value.end()).rfind("/Contents <");
  // The 11 skips "/Contents <" to the first hex digit, and 2 * 150 reaches the high digit of DER
  // byte 150. Should the result not be a hex digit, the signature must be refused all the same.
  value[contents + 11 + 2 * 150] ^= 0x01;  // '0'<->'1', '2'<->'3', 'A'<->'@'...
  EXPECT_EQ(Check(value).status, SignatureStatus::kMismatch);
}

// Files made to hurt the reader: each ends in "does not match" (or "not
// signed"), never in a crash, a hang or a huge allocation.
TEST_F(VerifySignatureTest, HostileStructureIsRefused) {
  const std::string text(signed_->begin(), signed_->end());
  const std::size_t range = text.rfind("/ByteRange [");
  const std::size_t range_end = text.find(']', range);
  // The 10 stops at '<' itself, because the gap between the two ranges includes both angle
  // brackets.
  const std::size_t contents = text.rfind("/Contents <") + 10;
  // One past '>', where the second range begins.
  const std::size_t contents_end = text.find('>', contents) + 1;

  auto with_range = [&](const std::string& value) {
    std::string t = text;
    std::string padded = value;
    // Brings the value to the width of the old one, brackets included, so nothing after it moves
    // and the numbers are the only thing wrong. The 11 is the length of "/ByteRange " with its
    // space.
    padded.resize(range_end + 1 - range - 11, ' ');
    t.replace(range + 11, range_end + 1 - range - 11, padded);
    return Bytes(t);
  };
  auto with_contents = [&](const std::string& hex) {
    std::string t = text;
    // Unlike with_range this may change the file's length, and the ranges are left as they were.
    t.replace(contents, contents_end - contents, "<" + hex + ">");
    return Bytes(t);
  };
  const std::size_t size = text.size();
  const std::string a = std::to_string(contents);
  const std::string b = std::to_string(contents_end);
  // An intact signature has the ranges [0 a b c]: a bytes before the gap, then c bytes from offset
  // b to the end. The cases below bend these numbers; swapping a and b, for example, makes both
  // ranges cover the gap.
  const std::string c = std::to_string(size - contents_end);

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::string der_hex = text.substr(contents + 1, contents_end - contents - 2);
  std::string deep;
  // 5000 sequence headers, one inside another, each claiming 65535 bytes of content: a reader that
  // recursed without a limit would go 5000 levels deep.
  for (int i = 0; i < 5000; ++i) deep += "3082FFFF";
  // Each case owns its bytes, so none affects another. The last one appends a later signature
  // dictionary whose ranges cover only 40 bytes; the signature before it must not make the file
  // count as signed.
  const std::vector<Case> cases = {
      {"ranges beyond the file", with_range("[0 " + a + " " + b + " 99999999999]")},
      {"ranges overlapping", with_range("[0 " + b + " " + a + " " + c + "]")},
      {"a first range not at 0", with_range("[5 " + a + " " + b + " " + c + "]")},
      {"three numbers", with_range("[0 " + a + " " + b + "]")},
      {"negative", with_range("[0 -" + a + " " + b + " " + c + "]")},
      {"not numbers", with_range("[0 1 R 2]")},
      {"truncated DER", with_contents(der_hex.substr(0, 300))},
      {"odd hex", with_contents(der_hex.substr(0, 301))},
      {"not hex", with_contents("3082ZZZZ")},
      {"deep DER", with_contents(deep)},
      {"BER indefinite length", with_contents("30800000")},
      {"huge contents", with_contents(std::string(3 * kMaxSignatureDer, '0'))},
      {"empty contents", with_contents("")},
      {"cut after /ByteRange", Bytes(text.substr(0, range + 10))},
      {"cut in the contents", Bytes(text.substr(0, contents + 500))},
      {"a /ByteRange alone", Bytes("/ByteRange")},
      {"a dictionary without its end", Bytes("1 0 obj\n<< /ByteRange [0 1 2 3] /Contents <00")},
      {"a second signature that covers less",
       Bytes(text +
             "99 0 obj\n<< /Type /Sig /ByteRange [0 10 20 30] /Contents <3000> >>\nendobj\n")},
  };
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.name);
    const SignatureCheck check = Check(c2.bytes);
    EXPECT_NE(check.status, SignatureStatus::kSigned);
    // The two tiny fragments may come out as either not signed or a mismatch. The longer inputs
    // are all made from the signed report, and damage there must not make it look unsigned.
    if (c2.bytes.size() > 100) {
      EXPECT_EQ(check.status, SignatureStatus::kMismatch);
    }
  }
}

}  // namespace
}  // namespace fm
