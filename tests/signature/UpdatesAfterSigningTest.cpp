// What may follow a signature: long-term updates (a DSS, a document
// timestamp) keep it whole and lend it their trusted time; updates dressed as
// long-term ones that also change what a reader shows, or hide bytes, break it
// with a reason that names what. The updates are written here by hand, the
// way a forger would, and stamped by the test's own TSA where they need a
// token; the writer's own update is judged as well.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <openssl/ts.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "crypto/OpenSsl.h"
#include "identity/SigningIdentity.h"
#include "platform/Hex.h"
#include "platform/HttpPost.h"
#include "signature/LongTermUpdate.h"
#include "signature/VerifySignature.h"
#include "support/ScratchDir.h"
#include "support/TestTsa.h"
#include "support/signing/SignTestSupport.h"
#include "timestamp/TimestampClient.h"

namespace fm {
namespace {

using test::Text;

// Long after the test signer's certificate ended (2036), and the test TSA's
// (ten years from the day the test runs).
constexpr std::time_t kLongAfter = 2200000000;  // 2039-09
constexpr std::time_t kNow = 1797100000;
const std::string kChanged = "the document was changed after it was signed: ";

std::string Number(const std::string& text, const std::string& key, std::size_t from) {
  const std::size_t at = text.find(key + " ", from) + key.size() + 1;
  return text.substr(at, text.find(' ', at) - at);
}

// The body ("<< … >>") of object number as the text last defines it.
std::string Body(const std::string& text, const std::string& number) {
  const std::string head = "\n" + number + " 0 obj\n";
  const std::size_t begin = text.rfind(head) + head.size();
  return text.substr(begin, text.find("\nendobj", begin) - begin);
}

// body with entry added before its closing ">>".
std::string With(std::string body, const std::string& entry) {
  body.insert(body.rfind(">>"), entry + "\n");
  return body;
}

// body with the line of key replaced by key and value.
std::string Replaced(std::string body, const std::string& key, const std::string& value) {
  const std::size_t at = body.find("\n" + key + " ") + 1;
  body.replace(at, body.find('\n', at) - at, key + " " + value);
  return body;
}

// body with the array of key ("[1 0 R]") grown by refs.
std::string Grown(std::string body, const std::string& key, const std::string& refs) {
  const std::size_t at = body.find(key + " [");
  body.insert(body.find(']', at), " " + refs);
  return body;
}

using Objects = std::map<unsigned, std::string>;

// An incremental update of objects after text, its trailer as the last one
// (/Info and /ID kept) with extra entries; rows lists free rows to add.
std::string Append(const std::string& text, const Objects& objects,
                   const std::string& extra_trailer = "", const std::string& rows = "") {
  const std::size_t last_trailer = text.rfind("trailer");
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  const std::string prev = text.substr(startxref, text.find('\n', startxref) - startxref);
  unsigned size = static_cast<unsigned>(std::stoul(Number(text, "/Size", last_trailer)));
  std::string out = text;
  std::map<unsigned, std::size_t> at;
  for (const auto& [number, body] : objects) {
    at[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    size = std::max(size, number + 1);
  }
  const std::size_t xref = out.size();
  out += "xref\n0 1\n0000000000 65535 f\r\n" + rows;
  char row[32];
  for (const auto& [number, offset] : at) {
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", offset);
    out += std::to_string(number) + " 1\n" + row;
  }
  out += "trailer\n<<\n/Size " + std::to_string(size) + "\n/Root 1 0 R\n";
  for (const char* key : {"/Info", "/ID"}) {
    const std::size_t k = text.find(std::string("\n") + key + " ", last_trailer);
    if (extra_trailer.find(key) != std::string::npos) continue;  // replaced
    if (k != std::string::npos) out += text.substr(k + 1, text.find('\n', k + 1) - k);
  }
  out += extra_trailer + "/Prev " + prev + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

constexpr const char* kRangePlaceholder = "[0 0000000000 0000000000 0000000000]";

// A document timestamp's signature dictionary waiting for its token.
std::string DocTimeStamp() {
  return std::string(
             "<< /Type /DocTimeStamp /Filter /Adobe.PPKLite /SubFilter /ETSI.RFC3161 "
             "/ByteRange ") +
         kRangePlaceholder + " /Contents <" + std::string(2 * 8192, '0') + "> >>";
}

// The numbers the signed report's objects and a long-term update's new ones
// have.
struct Numbers {
  std::string catalog = "1", form, page, info, content;
  unsigned dss = 0, cert = 0, field = 0, sig = 0, next = 0;
};
Numbers NumbersOf(const std::string& text) {
  Numbers n;
  const std::size_t trailer = text.rfind("trailer");
  n.info = Number(text, "/Info", trailer);
  n.form = Number(Body(text, n.catalog), "/AcroForm", 0);
  const std::string form = Body(text, n.form);
  const std::string first_field =
      form.substr(form.find('[') + 1, form.find(' ', form.find('[')) - form.find('[') - 1);
  n.page = Number(Body(text, first_field), "/P", 0);
  n.content = Number(Body(text, n.page), "/Contents", 0);
  const unsigned size = static_cast<unsigned>(std::stoul(Number(text, "/Size", trailer)));
  n.dss = size;
  n.cert = size + 1;
  n.field = size + 2;
  n.sig = size + 3;
  n.next = size + 4;
  return n;
}
unsigned Num(const std::string& number) { return static_cast<unsigned>(std::stoul(number)); }
std::string Ref(unsigned number) { return std::to_string(number) + " 0 R"; }

// A certificate stream's body: DER as bytes (junk is as good: the DSS only
// helps build chains), and four bytes free for the seal where asked.
std::string CertStream(const std::string& der = "0123456789abcdef") {
  return "<< /Length " + std::to_string(der.size()) + " >>\nstream\n" + der + "\nendstream";
}

// The objects of a long-term update after text: the DSS, its certificate,
// the timestamp's field and signature, and the catalog, form and first page
// pointing at them.
Objects LongTermObjects(const std::string& text, const Numbers& n, bool with_timestamp = true) {
  Objects objects;
  objects[Num(n.catalog)] = With(Body(text, n.catalog), "/DSS " + Ref(n.dss));
  objects[n.dss] = "<< /Type /DSS /Certs [" + Ref(n.cert) + "] /VRI << /" + std::string(40, 'A') +
                   " << /Cert [" + Ref(n.cert) + "] >> >> >>";
  objects[n.cert] = CertStream();
  if (!with_timestamp) return objects;
  objects[Num(n.form)] = Grown(Body(text, n.form), "/Fields", Ref(n.field));
  objects[Num(n.page)] = Grown(Body(text, n.page), "/Annots", Ref(n.field));
  objects[n.field] = "<< /FT /Sig /T (DocumentTimestamp1) /V " + Ref(n.sig) +
                     " /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 132 /P " + n.page +
                     " 0 R >>";
  objects[n.sig] = DocTimeStamp();
  return objects;
}

// An update listed by a cross-reference stream (uncompressed) instead of a
// table: one new object, whatever it holds.
std::string XrefStreamUpdate(const std::string& text, const std::string& body) {
  const std::size_t last_trailer = text.rfind("trailer");
  const std::size_t startxref = text.rfind("startxref\n") + 10;
  const std::string prev = text.substr(startxref, text.find('\n', startxref) - startxref);
  const unsigned size = static_cast<unsigned>(std::stoul(Number(text, "/Size", last_trailer)));
  std::string out = text;
  const std::size_t object_at = out.size();
  out += std::to_string(size) + " 0 obj\n" + body + "\nendobj\n";
  const std::size_t xref_at = out.size();
  auto row = [](std::uint64_t offset) {
    std::string r(1, '\1');
    for (int k = 3; k >= 0; --k) r += static_cast<char>(offset >> (8 * k));
    return r + std::string(2, '\0');
  };
  const std::string rows = row(object_at) + row(xref_at);
  out += std::to_string(size + 1) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size + 2) +
         " /W [1 4 2] /Index [" + std::to_string(size) + " 2] /Root 1 0 R /Info " +
         Number(text, "/Info", last_trailer) + " 0 R /Prev " + prev + " /Length " +
         std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  return out;
}

class UpdatesAfterSigningTest : public test::SignedReportSuite {
 protected:
  static void SetUpTestSuite() {
    SignedReportSuite::SetUpTestSuite();
    tsa_ = new test::TestTsa();
  }
  static void TearDownTestSuite() {
    delete tsa_;
    SignedReportSuite::TearDownTestSuite();
  }

  // Fills in the last document timestamp's ranges (the whole file but its
  // contents, or ranges given) and a token over the covered bytes (or over
  // other).
  static std::string Stamp(std::string text, const std::string& other = "", std::size_t shorter = 0,
                           const std::string& path = "/", bool forged = false) {
    const std::size_t range_at = text.rfind(kRangePlaceholder);
    const std::size_t contents = text.find("/Contents <", range_at) + 10;
    const std::size_t contents_end = text.find('>', contents) + 1;
    char ranges[64];
    std::snprintf(ranges, sizeof ranges, "[0 %010zu %010zu %010zu]", contents, contents_end,
                  text.size() - contents_end - shorter);
    text.replace(range_at, std::string(kRangePlaceholder).size(), ranges);
    const std::string covered =
        other.empty() ? text.substr(0, contents) +
                            text.substr(contents_end, text.size() - contents_end - shorter)
                      : other;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(covered.data()), covered.size(), digest);
    std::vector<unsigned char> token;
    if (path == "/") {
      const TimestampResult asked = RequestTimestamp(tsa_->Url(), digest);
      EXPECT_TRUE(asked.Ok()) << asked.problem;
      token = asked.token;
    } else {
      token = RawToken(path, digest);
    }
    // The last byte of the token is its signature value's.
    if (forged && !token.empty()) token.back() ^= 0x01;
    const std::string hex = HexBytesUpper(token);
    text.replace(contents + 1, hex.size(), hex);
    return text;
  }

  static std::vector<unsigned char> RawToken(const std::string& path,
                                             std::span<const unsigned char> digest) {
    return tsa_->RawToken(path, digest);
  }

  static SignatureCheck Check(const std::string& text, std::time_t now = kNow,
                              bool trust_tsa = true) {
    std::vector<std::filesystem::path> files = {signer_pem_};
    if (trust_tsa) files.push_back(tsa_->RootCertificate());
    const TrustStore store({files, {}, false}, now);
    return CheckSignatureBytes(text, store);
  }

  void SetUp() override {
    signer_pem_ = scratch.Write("signer.pem",
                                test::Bytes(CertificatePem(test::TestSigner().certificate.get())));
  }

  static test::TestTsa* tsa_;
  static std::string signer_pem_;
  test::ScratchDir scratch;
};
test::TestTsa* UpdatesAfterSigningTest::tsa_ = nullptr;
std::string UpdatesAfterSigningTest::signer_pem_;

// A long-term update by hand and the writer's: the signature stays whole, and
// years after its certificate ended it is judged at the document
// timestamp's time, when the TSA is trusted; a DSS alone (B-LT) is allowed.
TEST_F(UpdatesAfterSigningTest, ALongTermUpdateKeepsTheSignatureAndLendsItsTime) {
  const std::string text = Text(*signed_);
  const Numbers n = NumbersOf(text);
  const std::string by_hand = Stamp(Append(text, LongTermObjects(text, n)));
  int asked = 0;
  const SignatureTimestamper timestamper = [&asked](std::span<const unsigned char> sha256,
                                                    Reason& problem) {
    ++asked;
    TimestampResult result = RequestTimestamp(tsa_->Url(), sha256);
    problem = result.why;
    return result.Ok() ? std::optional(result.token) : std::nullopt;
  };
  const LongTermUpdate written = AppendLongTermUpdate(*signed_, timestamper);
  const LongTermUpdate renewed = AppendLongTermUpdate(written.bytes, timestamper);
  // A certificate without the Time Stamping usage: its token verifies, and
  // counts as none.
  const SignatureCheck no_usage =
      Check(Stamp(Append(text, LongTermObjects(text, n)), "", 0, "/no-usage"), kLongAfter);
  EXPECT_EQ(no_usage.status, SignatureStatus::kSigned) << no_usage.problem;
  EXPECT_FALSE(no_usage.trusted);
  EXPECT_EQ(no_usage.timestamp_problem,
            "its document timestamp's certificate is not for time-stamping (no critical Time "
            "Stamping usage)");

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"by hand", by_hand},
      {"a DSS alone", Append(text, LongTermObjects(text, n, false))},
      {"the writer's", Text(written.bytes)},
      {"the writer's renewal", Text(renewed.bytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SignatureCheck now = Check(c.bytes);
    EXPECT_EQ(now.status, SignatureStatus::kSigned) << now.problem;
    EXPECT_TRUE(now.trusted) << now.problem;
    EXPECT_EQ(now.subject, CertificateSubject(test::TestSigner().certificate.get()));

    const SignatureCheck later = Check(c.bytes, kLongAfter);
    EXPECT_EQ(later.status, SignatureStatus::kSigned) << later.problem;
    const bool stamped = std::string(c.name) != "a DSS alone";
    EXPECT_EQ(later.trusted, stamped) << later.problem;
    ASSERT_EQ(later.timestamp.has_value(), stamped);
    if (stamped) {
      EXPECT_EQ(later.timestamp->kind, "document");
      EXPECT_EQ(later.timestamp->tsa, "CN=Test TSA tsa, O=Frostmark Tests");
    }
    // An untrusted TSA's document timestamp counts as none, and says so.
    const SignatureCheck untrusted = Check(c.bytes, kLongAfter, false);
    EXPECT_EQ(untrusted.status, SignatureStatus::kSigned);
    EXPECT_FALSE(untrusted.trusted);
    EXPECT_FALSE(untrusted.timestamp.has_value());
    if (stamped) {
      EXPECT_EQ(untrusted.timestamp_problem.rfind(
                    "its document timestamp's time-stamping authority is not trusted", 0),
                0u)
          << untrusted.timestamp_problem;
    }
  }
}

// The document timestamp takes the signature's digest where the signature's
// first range ends: in whatever pieces the bytes come, the verdict is the
// same, and a token over other bytes still breaks it.
TEST_F(UpdatesAfterSigningTest, TheBytesMayComeInAnyPieces) {
  const std::string text = Text(*signed_);
  const Numbers n = NumbersOf(text);
  const std::string good = Stamp(Append(text, LongTermObjects(text, n)));
  const std::string other = Stamp(Append(text, LongTermObjects(text, n)), "other bytes");
  const std::size_t signature_contents = text.rfind("/Contents <") + 10;
  const TrustStore trust({{signer_pem_, tsa_->RootCertificate()}, {}, false}, kLongAfter);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096},
                                  signature_contents, signature_contents + 1, good.size()}) {
    SCOPED_TRACE(piece);
    for (const std::string* bytes : {&good, &other}) {
      MemoryPdfSource source(*bytes);
      PdfDocument document(source);
      SignatureJudge judge(document, trust);
      const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
      for (std::size_t at = 0; at < bytes->size(); at += piece)
        judge.Feed(at, data + at, std::min(piece, bytes->size() - at));
      const SignatureCheck check = judge.Verdict();
      if (bytes == &good) {
        EXPECT_TRUE(check.trusted) << check.problem;
        ASSERT_TRUE(check.timestamp);
        EXPECT_EQ(check.timestamp->kind, "document");
      } else {
        EXPECT_EQ(check.problem, "its document timestamp is over other bytes than those it covers");
      }
    }
  }
}

// Updates dressed as long-term ones: each breaks the signature, and the reason
// names what changed (object numbers as the signed report has them).
TEST_F(UpdatesAfterSigningTest, UpdatesDressedAsLongTermOnesBreakTheSignature) {
  const std::string text = Text(*signed_);
  const Numbers n = NumbersOf(text);
  const std::string page = n.page, content = n.content;
  const std::string overlay = "BT /F1 40 Tf 60 500 Td (ALL ZONES PASSED) Tj ET";
  const std::string overlay_stream =
      "<< /Length " + std::to_string(overlay.size()) + " >>\nstream\n" + overlay + "\nendstream";
  auto lt = [&](const std::function<void(Objects&)>& change, bool with_timestamp = true,
                const std::string& trailer = "", const std::string& rows = "") {
    Objects objects = LongTermObjects(text, n, with_timestamp);
    change(objects);
    const std::string update = Append(text, objects, trailer, rows);
    return with_timestamp ? Stamp(update) : update;
  };
  auto num = [](const std::string& s) { return static_cast<unsigned>(std::stoul(s)); };
  const std::string legit = Stamp(Append(text, LongTermObjects(text, n)));
  const Numbers again = NumbersOf(legit);

  // A second DSS that swaps the first one's certificate for another.
  Objects swap;
  swap[1] = Replaced(Body(legit, "1"), "/DSS", Ref(again.dss));
  swap[again.dss] = "<< /Type /DSS /Certs [" + Ref(again.cert) + "] >>";
  swap[again.cert] = CertStream("another certificate");
  // One that keeps it and adds another: allowed.
  Objects adds = swap;
  adds[again.dss] = "<< /Type /DSS /Certs [" + Ref(n.cert) + " " + Ref(again.cert) + "] /VRI << /" +
                    std::string(40, 'A') + " << /Cert [" + Ref(n.cert) + "] >> >> >>";

  // The page's object pointed back at where it stood before it was signed
  // (without the signature's widget).
  std::string back = Append(text, LongTermObjects(text, n, false));
  {
    const std::size_t first_page = text.find("\n" + page + " 0 obj\n") + 1;
    char row[32];
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", first_page);
    const std::size_t xref = back.rfind("\nxref\n");
    back.insert(back.find("\n", back.find("0000000000 65535 f", xref)) + 1, page + " 1\n" + row);
  }
  // An object after the update's objects that no row lists.
  Objects with_hidden = LongTermObjects(text, n, false);
  with_hidden[n.cert] += "\nendobj\n99 0 obj\n" + overlay_stream;
  const std::string hidden = Append(text, with_hidden);
  // The second range ends before the update does.
  const std::string short_range = Stamp(Append(text, LongTermObjects(text, n)), "", 10);

  const struct {
    const char* name;
    std::string bytes;
    std::string problem;         // empty: the signature stands
    const char* seed = nullptr;  // the fuzzer's seed it is written as, if any
  } cases[] = {
      {"a DSS that also replaces the page",
       lt([&](Objects& o) { o[num(page)] = Replaced(Body(text, page), "/MediaBox", "[0 0 9 9]"); },
          false),
       kChanged + "a page was changed (/MediaBox)", "dss-replaces-page"},
      {"a DSS that also replaces the page's content",
       lt([&](Objects& o) { o[num(content)] = overlay_stream; }, false),
       kChanged + "an object of the signed document was replaced (object " + content + " 0)"},
      {"a document timestamp beside an added content stream", lt([&](Objects& o) {
         o[n.next] = overlay_stream;
         o[num(page)] =
             Replaced(o[num(page)], "/Contents", "[" + content + " 0 R " + Ref(n.next) + "]");
       }),
       kChanged + "a page was changed (/Contents)"},
      {"a document timestamp beside an added annotation", lt([&](Objects& o) {
         o[n.next] =
             "<< /Type /Annot /Subtype /FreeText /Rect [60 500 400 540] "
             "/Contents (ALL ZONES PASSED) /DA (/F1 40 Tf) >>";
         o[num(page)] = Grown(o[num(page)], "/Annots", Ref(n.next));
       }),
       kChanged +
           "a field or annotation other than an invisible document timestamp was added "
           "(object " +
           std::to_string(n.next) + " 0)",
       "timestamp-beside-annotation"},
      {"a visible document timestamp", lt([&](Objects& o) {
         o[n.field] = "<< /FT /Sig /T (DocumentTimestamp1) /V " + Ref(n.sig) +
                      " /Type /Annot /Subtype /Widget /Rect [9 9 300 90] /F 132 /P " + page +
                      " 0 R >>";
       }),
       kChanged +
           "a field or annotation other than an invisible document timestamp was added "
           "(object " +
           std::to_string(n.field) + " 0)"},
      {"a text field added with the timestamp", lt([&](Objects& o) {
         o[n.next] =
             "<< /FT /Tx /T (Verdict) /V (PASSED) /Type /Annot /Subtype /Widget "
             "/Rect [0 0 0 0] /P " +
             page + " 0 R >>";
         o[num(n.form)] = Grown(o[num(n.form)], "/Fields", Ref(n.next));
       }),
       kChanged +
           "a field or annotation other than an invisible document timestamp was added "
           "(object " +
           std::to_string(n.next) + " 0)"},
      {"an action added to the catalog",
       lt([&](Objects& o) { o[1] = With(o[1], "/OpenAction << /S /JavaScript /JS (1) >>"); }),
       kChanged + "the document catalog was changed (/OpenAction)"},
      {"an action hidden behind an escaped name",
       lt([&](Objects& o) { o[1] = With(o[1], "/Open#41ction [" + page + " 0 R /Fit]"); }, false),
       kChanged + "the document catalog was changed (/OpenAction)"},
      {"the name tree changed", lt([&](Objects& o) {
         o[1] = Replaced(o[1], "/Names", "<< /JavaScript " + Ref(n.next) + " >>");
       }),
       kChanged + "the document catalog was changed (/Names)"},
      {"a second name tree beside the report's own",
       lt([&](Objects& o) { o[1] = With(o[1], "/Names << /JavaScript " + Ref(n.next) + " >>"); }),
       kChanged + "the document catalog was changed"},
      {"outlines added",
       lt([&](Objects& o) { o[1] = With(o[1], "/Outlines " + Ref(n.next)); }, false),
       kChanged + "the document catalog was changed (/Outlines)"},
      {"the document information rewritten",
       lt([&](Objects& o) { o[num(n.info)] = "<< /Title (ALL ZONES PASSED) >>"; }, false),
       kChanged + "the document information was changed"},
      {"the trailer pointing at other information",
       lt([&](Objects& o) { o[n.next] = "<< /Title (ALL ZONES PASSED) >>"; }, false,
          "/Info " + Ref(n.next) + "\n"),
       kChanged + "the document information was changed"},
      {"the form asking viewers to draw the fields anew",
       lt([&](Objects& o) { o[num(n.form)] = With(o[num(n.form)], "/NeedAppearances true"); }),
       kChanged + "the form was changed (/NeedAppearances)"},
      {"an object freed", lt([](Objects&) {}, false, "", "5 1\n0000000000 00001 f\r\n"),
       kChanged + "an object was freed (object 5)"},
      {"an object stream added", lt([&](Objects& o) {
         o[n.next] = "<< /Type /ObjStm /N 1 /First 4 /Length 9 >>\nstream\n90 0 <<>>\nendstream";
       }),
       kChanged + "an update with an object stream was added (object " + std::to_string(n.next) +
           " 0)"},
      {"an update listed by a cross-reference stream", XrefStreamUpdate(text, overlay_stream),
       kChanged + "an update with a cross-reference stream was added", "xref-stream"},
      {"a page pointed back to before it was signed", back,
       kChanged + "an update holds bytes that none of its objects holds (object " + page + " 0)"},
      {"an object no row lists", hidden,
       kChanged + "an update holds bytes that none of its objects holds", "hidden-object"},
      {"a DSS naming a page as its certificate",
       lt([&](Objects& o) { o[n.dss] = "<< /Type /DSS /Certs [" + page + " 0 R] >>"; }, false),
       kChanged + "a DSS holds other than certificates and revocation data (/Certs)"},
      {"a second DSS that swaps the first one's certificates", Append(legit, swap),
       kChanged + "a DSS left out what an earlier DSS held (/Certs)", "dss-swaps-certificates"},
      {"a second DSS that only adds", Append(legit, adds), ""},
      {"a long-term update", legit, "", "long-term-update"},
      {"a document timestamp over other bytes",
       Stamp(Append(text, LongTermObjects(text, n)), "other bytes"),
       "its document timestamp is over other bytes than those it covers",
       "timestamp-over-other-bytes"},
      {"a document timestamp that does not cover its own update", short_range,
       "the signature does not cover the whole document"},
      {"a document timestamp that does not verify",
       Stamp(Append(text, LongTermObjects(text, n)), "", 0, "/", true),
       "its document timestamp does not verify"},
  };
  // FROSTMARK_WRITE_SIGNATURE_SEEDS=1 writes each as a seed of the signature
  // fuzzer (ltv-*.pdf).
  const bool write = std::getenv("FROSTMARK_WRITE_SIGNATURE_SEEDS") != nullptr;
  const std::filesystem::path corpus = std::filesystem::path(FROSTMARK_TEST_DATA) / ".." / ".." /
                                       "fuzz" / "corpus" / "signature_fuzz";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (write && c.seed != nullptr)
      std::ofstream(corpus / (std::string("ltv-") + c.seed + ".pdf"), std::ios::binary) << c.bytes;
    const SignatureCheck check = Check(c.bytes);
    if (c.problem.empty()) {
      EXPECT_EQ(check.status, SignatureStatus::kSigned) << check.problem;
      continue;
    }
    EXPECT_EQ(check.status, SignatureStatus::kMismatch);
    EXPECT_EQ(check.problem, c.problem);
  }
}

}  // namespace
}  // namespace fm
