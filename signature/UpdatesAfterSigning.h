// What may follow a signature's covered bytes: only the incremental updates
// that add long-term validation data (a DSS with its VRI and streams, a
// document timestamp's field, widget and signature) and rewrite the catalog,
// the form and the first page to point at them, entry for entry as before.
// Anything else a reader could show differently is a change after signing,
// however it is stored. Each update is judged once, from its own rows and the
// few objects it may hold, against the revision before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdfread/PdfDocument.h"
#include "trust/SignatureCheck.h"

namespace fm {

struct UpdateChange {
  ChangeAfterSignature what = ChangeAfterSignature::kNone;
  std::string detail;
};

class UpdatesAfterSigning {
 public:
  explicit UpdatesAfterSigning(PdfDocument& document);

  // The revision whose update ends at end (one past its "%%EOF" line), when
  // every later revision's section and objects lie after end and no earlier
  // one's do, and the newest update ends at the end of the file.
  std::optional<std::size_t> RevisionEndingAt(std::uint64_t end);

  // What the updates after revision changed that no long-term update may;
  // kNone when every one of them is a long-term update. Raises
  // PdfStructureError where the file cannot be followed.
  UpdateChange After(std::size_t revision);

 private:
  std::optional<std::uint64_t> End(std::size_t revision);
  UpdateChange Judge(std::size_t revision);

  PdfDocument& document_;
  // Of each revision's section, taken once: where it starts, whether it is a
  // classic table, and the last place in the file one of its rows names.
  std::vector<std::uint64_t> offsets_;
  std::vector<bool> tables_;
  std::vector<std::uint64_t> last_objects_;
  std::vector<std::optional<std::optional<std::uint64_t>>> ends_;
  std::vector<std::optional<UpdateChange>> judged_;
};

}  // namespace fm
