// Reading and checking a report's signature: the states a person sees, trust,
// forgers who change what the signature covers or the signature itself, and
// files built to hurt the reader.
#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "identity/SigningIdentity.h"
#include "pdfread/PdfDocument.h"
#include "platform/Hex.h"
#include "signature/SignReport.h"
#include "signature/SignatureFields.h"
#include "signature/VerifySignature.h"
#include "support/ScratchDir.h"
#include "support/signing/SignTestSupport.h"

namespace fm {
namespace {

using test::Bytes;
using test::Text;

// The time of validation: after the test report's signing time.
constexpr std::time_t kNow = 1797100000;

SignatureCheck Check(const std::string& bytes, TrustSettings trust = {{}, {}, false}) {
  const TrustStore store(std::move(trust), kNow);
  return CheckSignatureBytes(bytes, store);
}
SignatureCheck Check(const std::vector<unsigned char>& bytes,
                     TrustSettings trust = {{}, {}, false}) {
  return Check(Text(bytes), std::move(trust));
}

// Where the DER of the last signature stands in text, as hexadecimal digits.
std::size_t DerHexAt(const std::string& text) { return text.rfind("/Contents <") + 11; }

// Where bytes first stand inside the signature's DER, as an offset of the hex
// digits in text.
std::size_t HexOf(const std::string& text, const unsigned char* bytes, std::size_t size) {
  const std::size_t at =
      text.find(HexBytesUpper(std::vector<unsigned char>(bytes, bytes + size)), DerHexAt(text));
  if (at == std::string::npos) throw std::runtime_error("not in the signature");
  return at;
}

class VerifySignatureTest : public test::SignedReportSuite {
 protected:
  test::ScratchDir scratch;
};

TEST_F(VerifySignatureTest, UnsignedSignedAndTrusted) {
  EXPECT_EQ(Check(*sealed_).status, SignatureStatus::kNotSigned);
  EXPECT_EQ(SignatureStateText(Check(*sealed_)), "not signed");

  const X509* cert = test::TestSigner().certificate.get();
  const SignatureCheck check = Check(*signed_);
  EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
  EXPECT_EQ(check.subject, CertificateSubject(cert));
  EXPECT_NE(check.subject.find("CN=Cold room 3"), std::string::npos) << check.subject;
  EXPECT_EQ(check.fingerprint, CertificateFingerprint(cert));
  EXPECT_EQ(check.time, "2026-12-11 14:40:00 UTC");
  EXPECT_FALSE(check.trusted);

  // Trusted by a file the auditor names, or one in a trust folder.
  const std::string pem = CertificatePem(cert);
  const std::string file = scratch.Write("signer.pem", Bytes(pem));
  // As a careful user keeps a trust folder's files whatever the umask: nobody
  // else may change them (one others may change is refused).
  std::filesystem::permissions(
      file, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  const SignatureCheck by_file = Check(*signed_, {{file}, {}, false});
  EXPECT_TRUE(by_file.trusted) << by_file.problem;
  EXPECT_EQ(SignatureStateText(by_file), "signed by " + by_file.subject + " (SHA-256 " +
                                             by_file.fingerprint +
                                             ", at 2026-12-11 14:40:00 UTC), trusted");
  EXPECT_TRUE(
      Check(*signed_, {{}, {TrustFolder{scratch.path().string(), DataUse::kUserTrust}}, false})
          .trusted);
  // Another certificate trusts nothing.
  const SigningKey other =
      CreateSelfSignedKey("CN=Someone else", 3650, SigningKeyKind::kEcdsaP256, 1790000000);
  const std::string other_file =
      scratch.Write("other.crt", Bytes(CertificatePem(other.certificate.get())));
  const SignatureCheck untrusted = Check(*signed_, {{other_file}, {}, false});
  EXPECT_EQ(untrusted.status, SignatureStatus::kSigned);
  EXPECT_FALSE(untrusted.trusted);
  EXPECT_NE(SignatureStateText(untrusted).find("not trusted: "), std::string::npos);
}

// Forgers: each ends in "does not match" with the reason that caught them.
TEST_F(VerifySignatureTest, ForgeriesDoNotMatch) {
  const std::string text = Text(*signed_);
  // The document changed, the seal made anew.
  EXPECT_EQ(Check(test::ForgeAndReseal(*signed_)).problem,
            "the document was changed after it was signed");

  // One bit of the signature value itself: only the check of the value sees it.
  const test::SignedParts parts = test::ExtractSignature(*signed_);
  const unsigned char* p = parts.der.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(parts.der.size())));
  ASSERT_TRUE(cms);
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  std::string flipped = text;
  // The last digit of the value (its DER is long; its last byte is no length).
  const std::size_t digit = HexOf(text, ASN1_STRING_get0_data(value),
                                  static_cast<std::size_t>(ASN1_STRING_length(value))) +
                            2 * static_cast<std::size_t>(ASN1_STRING_length(value)) - 1;
  flipped[digit] = flipped[digit] == '0' ? '1' : '0';
  EXPECT_EQ(Check(flipped).problem, "the signature value is wrong");

  // A forger who changes the document and writes the new digest into the
  // signed attributes: the digest matches, the signature over it does not.
  std::string rewritten = Text(test::ForgeAndReseal(*signed_));
  unsigned char old_digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(parts.content.data()), parts.content.size(),
         old_digest);
  const test::SignedParts changed = test::ExtractSignature(Bytes(rewritten));
  unsigned char new_digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(changed.content.data()), changed.content.size(),
         new_digest);
  const std::string new_hex =
      HexBytesUpper(std::vector<unsigned char>(new_digest, new_digest + sizeof new_digest));
  rewritten.replace(HexOf(rewritten, old_digest, sizeof old_digest), new_hex.size(), new_hex);
  EXPECT_EQ(Check(rewritten).problem, "the signature value is wrong");

  // Bytes appended after the signature are not covered by it.
  EXPECT_EQ(Check(text + "\n").problem, "the signature does not cover the whole document");
}

// An update appended after the signature (another page content over the zone
// table) is not covered, however much padding follows or precedes it.
TEST_F(VerifySignatureTest, AnUpdateAfterTheSignatureIsNotCovered) {
  const std::string text = Text(*signed_);
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  const std::string prev = text.substr(startxref, text.find('\n', startxref) - startxref);
  const std::string overlay = "BT /F1 40 Tf 60 500 Td (ALL ZONES PASSED) Tj ET";
  const std::string padding(600 * 1024, ' ');
  const std::size_t info_at = text.rfind("/Info ");
  std::string info = text.substr(info_at, text.find(" R", info_at) + 3 - info_at);
  auto update = [&](const std::string& before) {
    std::string t = text + before + "\n90 0 obj\n<< /Length " + std::to_string(overlay.size()) +
                    " >>\nstream\n" + overlay + "\nendstream\nendobj\n";
    const std::size_t object = t.rfind("90 0 obj");
    const std::size_t xref = t.size();
    char row[32];
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", object);
    t += "xref\n0 1\n0000000000 65535 f\r\n90 1\n" + std::string(row) +
         "trailer\n<< /Size 91 /Root 1 0 R " + info + "/Prev " + prev + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
    return t;
  };
  // An object no long-term update holds; with the information left out of
  // the trailer, that first; hidden behind a comment, the bytes before it.
  const std::string changed = "the document was changed after it was signed: ";
  EXPECT_EQ(Check(update("")).problem,
            changed + "an object that is no part of a long-term update was added (object 90 0)");
  EXPECT_EQ(Check(update("%" + padding)).problem,
            changed + "an update holds bytes that none of its objects holds (object 90 0)");
  info.clear();
  EXPECT_EQ(Check(update("")).problem, changed + "the document information was changed");
  EXPECT_EQ(Check(update("") + "\n").problem, "the signature does not cover the whole document");
  EXPECT_EQ(Check(update("") + padding).problem,
            "the document's structure cannot be read: no startxref at the end of the file");
}

// The end of the file is read at once and the objects there are parsed where
// they stand; wherever that piece begins (before the signature's object, in
// its dictionary, in its contents or after it), the signature is found and
// every byte it covers is checked.
TEST_F(VerifySignatureTest, TheEndReadAtOnceMayBeginAnywhere) {
  const std::string text = Text(*signed_);
  const std::size_t sig_at = text.rfind('\n', text.rfind(" 0 obj\n<<\n/Type /Sig")) + 1;
  const std::size_t sig_end = text.find("endobj\n", sig_at) + 7;
  const std::size_t hex_at = text.find("/Contents <", sig_at) + 10;
  const std::size_t hex_end = text.find('>', hex_at) + 1;
  for (const std::size_t boundary : {sig_at - 1, sig_at, sig_at + 3, hex_at, (hex_at + hex_end) / 2,
                                     hex_end - 1, hex_end, sig_end}) {
    SCOPED_TRACE(static_cast<long>(boundary - sig_at));
    // Padding after the signature's object puts the end's first byte there.
    const std::size_t pad = boundary + kPdfTailBytes - text.size();
    std::string padded = text;
    padded.insert(sig_end, "%" + std::string(pad - 2, ' ') + "\n");
    test::FixOffsets(padded);
    test::SignPrepared(padded);
    ASSERT_EQ(padded.size() - kPdfTailBytes, boundary);
    const SignatureCheck check = Check(padded);
    EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
    // A byte of the Producer, and one after the signature.
    for (const std::size_t changed : {text.find("/Producer (") + 12, sig_end + 1}) {
      std::string forged = padded;
      forged[changed] ^= 0x01;
      EXPECT_EQ(Check(forged).problem, "the document was changed after it was signed");
    }
  }
}

// A name written with #xx escapes is the same name to every reader: the
// signature is still found and judged.
TEST_F(VerifySignatureTest, EscapedNamesAreTheNamesTheyStandFor) {
  std::string text = Text(*signed_);
  const std::size_t range = text.rfind("/ByteRange");
  text.replace(range, 10, "/Byte#52ange");
  EXPECT_EQ(Check(text).problem,
            "the document's structure cannot be read: no cross-reference at a startxref or "
            "/Prev offset");
  test::FixOffsets(text);
  EXPECT_EQ(Check(text).problem, "the signature does not cover the whole document");
  test::SignPrepared(text);
  EXPECT_EQ(Check(text).status, SignatureStatus::kSigned) << Check(text).problem;

  // Escapes in the field's type and the catalog's form as well.
  std::string field = Text(*signed_);
  field.replace(field.rfind("/FT /Sig"), 8, "/FT /S#69g");
  field.replace(field.rfind("/AcroForm "), 10, "/Acro#46orm ");
  test::FixOffsets(field);
  test::SignPrepared(field);
  EXPECT_EQ(Check(field).status, SignatureStatus::kSigned) << Check(field).problem;
}

// Compresses with zlib.
std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           data.size());
  out.resize(size);
  return out;
}

// The number of the signature's object, the first of the signing update's
// three (the field and the form follow it).
unsigned SignatureObject(const std::string& text) {
  const std::size_t end = text.rfind(" 0 obj\n<<\n/Type /Sig");
  return static_cast<unsigned>(std::stoul(text.substr(text.rfind('\n', end) + 1)));
}

// The body of object number in the signing update of text: "<< ... >>".
std::string Body(const std::string& text, const std::string& number) {
  const std::size_t at = text.rfind("\n" + number + " 0 obj\n") + number.size() + 8;
  return text.substr(at, text.find("\nendobj", at) - at);
}

// The signing update with a second signature field beside the first, listed
// before or after it in the form. The signature written last in the file is
// made over everything, the other's value among it; the other covers the same
// bytes, but was made over other ones: it is broken, whichever comes first.
std::string TwoSignatures(const std::string& signed_text, bool broken_first) {
  std::string text = signed_text;
  // The signing update: the signature, its field, the form and the objects
  // after them up to /Size; the second signature and its field go after those.
  const std::string sig_n = std::to_string(SignatureObject(text));
  const std::string field_n = std::to_string(SignatureObject(text) + 1);
  const std::size_t size_at = text.rfind("/Size ") + 6;
  const int size = std::stoi(text.substr(size_at));
  const std::string sig = std::to_string(size), second = std::to_string(size + 1);
  const std::string fields = "/Fields [" + field_n + " 0 R]";
  const std::string annots = "/Annots [" + field_n + " 0 R]";
  std::string field = Body(text, field_n);
  field.replace(field.find("(Signature1)"), 12, "(Signature2)");
  field.replace(field.find("/V " + sig_n + " 0 R"), 4 + sig_n.size() + 4, "/V " + sig + " 0 R");
  text.insert(text.rfind("\nxref\n") + 1, sig + " 0 obj\n" + Body(text, sig_n) + "\nendobj\n" +
                                              second + " 0 obj\n" + field + "\nendobj\n");
  text.replace(text.rfind(fields), fields.size(),
               broken_first ? "/Fields [" + field_n + " 0 R " + second + " 0 R]"
                            : "/Fields [" + second + " 0 R " + field_n + " 0 R]");
  text.replace(text.rfind(annots), annots.size(),
               "/Annots [" + field_n + " 0 R " + second + " 0 R]");
  const std::string last_row = std::to_string(size - 1) + " 1\n0000000000 00000 n\r\n";
  text.insert(text.rfind(std::to_string(size - 1) + " 1\n") + last_row.size(),
              sig + " 1\n0000000000 00000 n\r\n" + second + " 1\n0000000000 00000 n\r\n");
  text.replace(text.rfind("/Size " + std::to_string(size)), 6 + std::to_string(size).size(),
               "/Size " + std::to_string(size + 2));
  test::FixOffsets(text);
  test::CoverAllBut(text, text.rfind("\n" + sig_n + " 0 obj\n"));
  test::SignPrepared(text);
  return text;
}

// Every signature counts: one that does not hold spoils a report whose other
// signature does, wherever it stands among the form's fields.
TEST_F(VerifySignatureTest, ASecondSignatureThatIsBrokenSpoilsTheReport) {
  for (const bool broken_first : {true, false}) {
    SCOPED_TRACE(broken_first ? "the broken one first" : "the broken one second");
    const std::string text = TwoSignatures(Text(*signed_), broken_first);
    const SignatureCheck check = Check(text);
    EXPECT_EQ(check.status, SignatureStatus::kMismatch);
    EXPECT_EQ(check.problem, "the document was changed after it was signed");
  }
}

// The signing update written as the other form PDF writers use: the field, the
// form, the catalog and the page inside a compressed object stream, listed by a
// compressed cross-reference stream with PNG predictors.
std::string WithObjectAndXrefStreams(const std::string& signed_text, std::size_t sealed_size,
                                     const std::string& extra_entry = "") {
  std::string text = signed_text.substr(0, sealed_size);
  const std::size_t startxref = signed_text.rfind("startxref\n", sealed_size) + 10;
  const std::string prev =
      signed_text.substr(startxref, signed_text.find('\n', startxref) - startxref);
  const unsigned sig = SignatureObject(signed_text);
  const std::size_t sig_at = text.size() + 1;
  text += "\n" + std::to_string(sig) + " 0 obj\n" + Body(signed_text, std::to_string(sig)) +
          "\nendobj\n";
  std::string header, objects;
  const std::string numbers[] = {std::to_string(sig + 1), std::to_string(sig + 2), "1", "8"};
  for (const std::string& n : numbers) {
    header += n + " " + std::to_string(objects.size()) + " ";
    objects += Body(signed_text, n) + "\n";
  }
  const std::string stream = Deflate(header + objects);
  const std::size_t stm_at = text.size();
  text += "30 0 obj\n<< /Type /ObjStm /N 4 /First " + std::to_string(header.size()) +
          " /Filter /FlateDecode /Length " + std::to_string(stream.size()) + " >>\nstream\n" +
          stream + "\nendstream\nendobj\n";
  // Rows of /W [1 4 2]: type, offset or stream, generation or index.
  auto row = [](int type, std::uint64_t a, unsigned b) {
    std::string r(1, static_cast<char>(type));
    for (int k = 3; k >= 0; --k) r += static_cast<char>(a >> (8 * k));
    r += static_cast<char>(b >> 8);
    r += static_cast<char>(b);
    return r;
  };
  // Objects 1, 8, the three of the signing, 30, 31 in /Index order.
  const std::size_t xref_at = text.size();
  std::string rows = row(2, 30, 2) + row(2, 30, 3) + row(1, sig_at, 0) + row(2, 30, 0) +
                     row(2, 30, 1) + row(1, stm_at, 0) + row(1, xref_at, 0);
  // PNG "Up" predictor, 7 columns: each row the difference to the one above.
  std::string predicted;
  std::string above(7, '\0');
  for (std::size_t r = 0; r < rows.size(); r += 7) {
    predicted += '\2';
    for (std::size_t i = 0; i < 7; ++i) predicted += static_cast<char>(rows[r + i] - above[i]);
    above = rows.substr(r, 7);
  }
  const std::string xref = Deflate(predicted);
  text += "31 0 obj\n<< /Type /XRef /Size 32 /Root 1 0 R /Prev " + prev +
          " /W [1 4 2] /Index [1 1 8 1 " + std::to_string(sig) +
          " 3 30 2] /Filter /FlateDecode /DecodeParms "
          "<< /Predictor 12 /Columns 7 >> /Length " +
          std::to_string(xref.size()) + extra_entry + " >>\nstream\n" + xref +
          "\nendstream\nendobj\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  test::SignPrepared(text);
  return text;
}

TEST_F(VerifySignatureTest, ObjectAndCrossReferenceStreams) {
  const std::string text = WithObjectAndXrefStreams(Text(*signed_), sealed_->size());
  const SignatureCheck check = Check(text);
  EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
  EXPECT_EQ(check.subject, CertificateSubject(test::TestSigner().certificate.get()));
  std::string changed = text;
  changed[changed.find("/MediaBox") + 12] ^= 0x01;
  EXPECT_EQ(Check(changed).problem, "the document was changed after it was signed");
  EXPECT_EQ(Check(text + " ").problem, "the signature does not cover the whole document");
}

// Files made to hurt the reader: each row keeps its PDF syntax and names the
// one problem it is about.
TEST_F(VerifySignatureTest, HostileStructureIsRefused) {
  const std::string text = Text(*signed_);
  const std::size_t range = text.rfind("/ByteRange [") + 11;
  const std::size_t range_end = text.find('\n', range);
  const std::size_t contents = text.rfind("/Contents <") + 10;
  const std::size_t contents_end = text.find('>', contents) + 1;
  const std::size_t width = contents_end - contents - 2;

  // The ranges within the room the signing left for them.
  auto with_range = [&](const std::string& value) {
    std::string t = text;
    std::string padded = value;
    if (padded.size() > range_end - range) throw std::runtime_error("ranges too long");
    padded.resize(range_end - range, ' ');
    t.replace(range, padded.size(), padded);
    return t;
  };
  // Other contents: the same width (zero padding) or another, objects moved.
  auto with_contents = [&](const std::string& hex, bool same_width = true) {
    std::string t = text;
    std::string value = hex;
    if (same_width) value.resize(width, '0');
    t.replace(contents + 1, width, value);
    if (!same_width) test::FixOffsets(t);
    return t;
  };
  // The last line that begins with key, replaced by line.
  auto with_entry = [&](const std::string& key, const std::string& line) {
    std::string t = text;
    const std::size_t at = t.rfind("\n" + key) + 1;
    t.replace(at, t.find('\n', at) - at, line);
    test::FixOffsets(t);
    return t;
  };
  const std::string a = std::to_string(contents);
  const std::string b = std::to_string(contents_end);
  const std::string c = std::to_string(text.size() - contents_end);
  const std::string der_hex = text.substr(contents + 1, 600);
  // DER nested deeper than the reader follows, each length right.
  std::vector<unsigned char> deep = {0x05, 0x00};
  for (int i = 0; i < 40; ++i) {
    const auto n = static_cast<unsigned char>(deep.size());
    deep.insert(deep.begin(), {0x30, 0x81, n});
  }
  const std::string not_covered = "the signature does not cover the whole document";
  const std::string no_ranges = "the byte ranges cannot be read";
  const std::string no_contents = "the signature's contents cannot be read";
  const std::string not_der = "the signature is not well-formed";
  const std::string structure = "the document's structure cannot be read: ";

  const struct {
    const char* name;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"ranges beyond the file", with_range("[0 " + a + " " + b + " 99999999999]"), not_covered},
      {"ranges overlapping", with_range("[0 " + b + " " + a + " " + c + "]"), not_covered},
      {"a first range not at 0", with_range("[5 " + a + " " + b + " " + c + "]"), not_covered},
      {"ranges that leave out more", with_range("[0 " + a + " " + b + " 10]"), not_covered},
      {"three numbers", with_range("[0 " + a + " " + b + "]"), no_ranges},
      {"negative", with_range("[0 -" + a + " " + b + " " + c + "]"), no_ranges},
      {"not numbers", with_range("[0 1 R 2]"), no_ranges},
      {"a reference for the ranges", with_range("5 0 R"), no_ranges},
      {"truncated DER", with_contents(der_hex), not_der},
      {"odd hex", with_contents(der_hex.substr(0, 301), false), no_contents},
      {"not hex", with_contents("3082ZZZZ"), no_contents},
      {"deep DER", with_contents(HexBytesUpper(deep)), not_der},
      {"BER indefinite length", with_contents("30800000"), not_der},
      {"huge contents", with_contents(std::string(3 * kMaxSignatureDer, '0'), false), no_contents},
      {"empty contents", with_contents("", false), no_contents},
      {"contents as a literal string", with_entry("/Contents <", "/Contents (0)"), no_contents},
      {"another /Type", with_entry("/Type /Sig", "/Type /Annot"),
       "the signature is not of /Type /Sig"},
      {"another /Filter", with_entry("/Filter", "/Filter /Other.Handler"),
       "the signature's /Filter is not /Adobe.PPKLite"},
      {"a /SubFilter this program does not check",
       with_entry("/SubFilter", "/SubFilter /x.nonsense"),
       "the signature's /SubFilter is not a detached CMS signature"},
      {"/ByteRange written twice",
       with_entry("/ByteRange", "/ByteRange [0 1 2 3]\n/Byte#52ange [0 1 2 3]"), no_ranges},
      {"a signature no field holds", with_entry("/V", "/V null"),
       "a signature that no signature field of the form holds"},
      {"a field that is no signature field", with_entry("/FT", "/FT /Tx"),
       "a signature that no signature field of the form holds"},
      {"a /Prev that loops",
       with_entry("/Prev", "/Prev " + std::to_string(text.rfind("xref\n0 1"))),
       structure + "the cross-reference sections run in a loop"},
      {"an object not where the table says",
       text.substr(0, sealed_->size()) + "X" + text.substr(sealed_->size()),
       structure + "object " + std::to_string(SignatureObject(text)) +
           " 0 is not where the cross-reference says"},
      {"a /ByteRange alone", "/ByteRange", structure + "no startxref at the end of the file"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Check(row.bytes).problem, row.problem);
    EXPECT_EQ(Check(row.bytes).status, SignatureStatus::kMismatch);
  }
  // Cut short inside the signing update: what is left is the unsigned report
  // with bytes after it that no cross-reference names.
  EXPECT_EQ(Check(text.substr(0, range)).status, SignatureStatus::kNotSigned);
  EXPECT_EQ(Check(text.substr(0, contents + 500)).status, SignatureStatus::kNotSigned);
}

}  // namespace
}  // namespace fm
