// Checking the PDF signature of a report. The file may come from anywhere: the
// signatures are found through its structure (SignatureFields), their form and
// coverage are checked here, and only then is the signature itself handed to
// VerifyCms.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pdfread/PdfDocument.h"
#include "trust/SignatureCheck.h"
#include "trust/TrustStore.h"

namespace fm {

// The signature state of a document, judged as its bytes go by: the file is
// read once, for the seal and the signatures together.
//
// Every signature its structure holds must cover the file up to the end of its
// own update but its own value, only long-term updates may follow it
// (UpdatesAfterSigning), and it must be a CMS signature of exactly those bytes;
// then its signer is judged against trust, at the earliest time a timestamp
// that counts proves: its own signature timestamp, or a document timestamp
// after it. A document timestamp must be a token over exactly the bytes it
// covers. A document with no signature dictionary (or document timestamps
// alone) is kNotSigned; one whose signatures cannot be judged is kMismatch
// with the reason.
class SignatureJudge {
 public:
  // Finds and reads the document's signatures. Raises EReadError when the
  // file cannot be read.
  SignatureJudge(PdfDocument& document, const TrustStore& trust);
  ~SignatureJudge();
  SignatureJudge(const SignatureJudge&) = delete;
  SignatureJudge& operator=(const SignatureJudge&) = delete;

  // Whether a signature waits for the bytes it covers; when none does, the
  // verdict is known without them.
  bool WantsBytes() const;

  // The file's bytes at offset at, in pieces in order from its start.
  void Feed(std::uint64_t at, const unsigned char* data, std::size_t size);

  // The state, once every byte of the file was fed.
  SignatureCheck Verdict();

 private:
  struct Pending;
  void FeedPieces(std::uint64_t at, const unsigned char* data, std::size_t size);
  const TrustStore& trust_;
  std::optional<SignatureCheck> unjudged_;  // the state when nothing can be judged
  std::vector<std::unique_ptr<Pending>> pending_;
  // The signature whose SHA-256 of the bytes before its contents the document
  // timestamps after it start from, and where those bytes end; none: each
  // hashes all it covers.
  Pending* shared_ = nullptr;
  std::uint64_t shared_end_ = 0;
};

// A signature that does not match, for the reason given.
SignatureCheck SignatureMismatch(std::string problem);

// The same for a file's bytes in memory; a structure that cannot be followed
// is kMismatch.
SignatureCheck CheckSignatureBytes(std::string_view bytes, const TrustStore& trust);

}  // namespace fm
