// Finding the signatures through the document's structure: every revision's
// form, and every object in use, so that no signature is left unjudged.
#include "signature/SignatureFields.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace fm {
namespace {

// Fields followed in all revisions' forms together, and how deep /Kids may go.
// A field is followed once, at the place it stands, however many revisions or
// parents name it: only the last signature can cover the whole file, so an
// object seen again holds nothing new to judge.
constexpr std::size_t kMaxFields = 10000;
constexpr int kMaxFieldDepth = 16;

bool HasKey(const PdfDict& dict, std::string_view name) {
  for (const auto& entry : *dict.entries)
    if (PdfNameIs(entry.key, name)) return true;
  return false;
}

bool NameValue(const PdfDict& dict, std::string_view key, std::string_view name) {
  return PdfNameIs(dict.Get(key).value_or(""), name);
}

// A dictionary PDF readers would take for a signature.
bool LooksLikeSignature(const PdfDict& dict) {
  return HasKey(dict, "/ByteRange") || NameValue(dict, "/Type", "/Sig") ||
         NameValue(dict, "/Type", "/DocTimeStamp");
}

std::optional<std::array<std::uint64_t, 4>> ByteRange(std::string_view text) {
  std::size_t pos = SkipPdfSpace(text, 0);
  if (pos >= text.size() || text[pos] != '[') return std::nullopt;
  ++pos;
  std::array<std::uint64_t, 4> r{};
  for (auto& value : r) {
    pos = SkipPdfSpace(text, pos);
    const std::size_t begin = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    const auto number = ParsePdfUnsigned(text.substr(begin, pos - begin));
    if (!number) return std::nullopt;
    value = *number;
  }
  pos = SkipPdfSpace(text, pos);
  if (pos + 1 != text.size() || text[pos] != ']') return std::nullopt;
  return r;
}

// The signature dictionary taken apart; problem says what cannot be judged.
PdfSignature ReadSignature(const PdfDict& dict, std::string field) {
  PdfSignature sig;
  sig.field = std::move(field);
  auto fail = [&sig](const char* problem) {
    sig.problem = Reason::Of(problem);
    return sig;
  };
  sig.document_timestamp = NameValue(dict, "/Type", "/DocTimeStamp");
  if (!sig.document_timestamp && !NameValue(dict, "/Type", "/Sig")) return fail("sig.type");
  if (!NameValue(dict, "/Filter", "/Adobe.PPKLite")) return fail("sig.filter");
  const std::string_view sub_filter = dict.Get("/SubFilter").value_or("");
  if (sig.document_timestamp) {
    if (!PdfNameIs(sub_filter, "/ETSI.RFC3161")) return fail("sig.doc-sub-filter");
  } else if (!PdfNameIs(sub_filter, "/ETSI.CAdES.detached") &&
             !PdfNameIs(sub_filter, "/adbe.pkcs7.detached")) {
    return fail("sig.sub-filter");
  }
  sig.sub_filter = sub_filter;
  if (const auto m = DecodePdfString(dict.Get("/M").value_or(""), 64)) sig.time = ParsePdfDate(*m);
  const auto ranges = ByteRange(dict.Get("/ByteRange").value_or(""));
  if (!ranges) return fail("sig.byte-range");
  sig.ranges = *ranges;

  const std::string_view contents = dict.Get("/Contents").value_or("");
  const auto at = dict.OffsetOf(contents);
  if (!at || contents.size() < 2 || contents.front() != '<' || contents.back() != '>')
    return fail("sig.contents");
  sig.contents_at = *at;
  sig.contents_end = *at + contents.size();
  // Hexadecimal digits only, two for each byte: no room for a second reading.
  const std::string_view hex = contents.substr(1, contents.size() - 2);
  auto der = hex.size() <= 2 * kMaxSignatureDer ? DecodeHexPairs(hex) : std::nullopt;
  if (!der || der->empty()) return fail("sig.contents");
  sig.der = std::move(*der);
  return sig;
}

class FieldWalk {
 public:
  FieldWalk(PdfDocument& document, SignatureFields& out) : document_(document), out_(out) {
    visited_.Reserve(std::min(document.RowsInUse(), kMaxFields + 1));
  }

  // The signature fields of one revision's form.
  void Revision(std::size_t revision) {
    const PdfDict& trailer = document_.Trailer(revision);
    const auto catalog = document_.Resolve(trailer, trailer.Get("/Root").value_or(""), revision);
    if (!catalog) return;
    const auto form = document_.Resolve(*catalog, catalog->Get("/AcroForm").value_or(""), revision);
    if (!form || !HasKey(*form, "/Fields")) return;
    const auto fields = ParsePdfRefArray(form->Get("/Fields").value_or(""));
    if (!fields) throw PdfStructureError(Reason::Of("sig.form-fields"));
    for (const PdfRef ref : *fields) Field(ref, revision, "", "", 0);
  }

  // Where the signatures stand that fields hold.
  std::set<std::uint64_t> held;

 private:
  void Field(PdfRef ref, std::size_t revision, const std::string& type,
             const std::string& parent_name, int depth) {
    if (depth > kMaxFieldDepth) throw PdfStructureError(Reason::Of("sig.form-depth"));
    const auto place = document_.Place(ref, revision);
    if (!place || !visited_.Insert(*place)) return;
    if (visited_.Size() > kMaxFields)
      throw PdfStructureError(
          Reason::Of("sig.form-size", {Reason::Value(std::to_string(kMaxFields))}));
    const auto field = document_.Object(ref, revision);
    if (!field) return;
    std::string kind = type;
    if (const auto ft = field->Get("/FT")) kind = PdfNameIs(*ft, "/Sig") ? "/Sig" : "other";
    const auto kids = field->Get("/Kids");
    // Only a signature's name is shown: a field without one, or kids that
    // may hold one, needs none.
    std::string name;
    if (kids || kind == "/Sig") {
      name = parent_name;
      if (const auto t = DecodePdfString(field->Get("/T").value_or(""), 256))
        name = name.empty() ? *t : name + "." + *t;
    }
    if (kids) {
      const auto refs = ParsePdfRefArray(*kids);
      if (!refs) throw PdfStructureError(Reason::Of("sig.field-kids"));
      for (const PdfRef kid : *refs) Field(kid, revision, kind, name, depth + 1);
    }
    if (kind != "/Sig") return;
    const auto value = field->Get("/V");
    if (!value) return;  // a field waiting to be signed
    const auto dict = document_.Resolve(*field, *value, revision);
    if (!dict) return;
    const auto at = dict->OffsetOf(dict->Get("/Contents").value_or(""));
    if (!at) {
      out_.problem = Reason::Of("sig.not-as-written");
      return;
    }
    if (held.insert(*at).second) out_.signatures.push_back(ReadSignature(*dict, name));
  }

  PdfDocument& document_;
  SignatureFields& out_;
  PdfFlatSet<PdfPlace, PdfPlaceHash> visited_;
};

}  // namespace

Reason StructureProblem(const PdfStructureError& error) {
  return Reason::Of("pdf.structure", {error.Why()});
}

SignatureFields FindSignatureFields(PdfDocument& document) {
  SignatureFields out;
  try {
    FieldWalk walk(document, out);
    for (std::size_t revision = 0; revision < document.Revisions(); ++revision)
      walk.Revision(revision);
    // Any other signature dictionary in use is one no field holds: a reader
    // may still show it, so it cannot pass unjudged.
    if (out.problem.empty()) {
      document.VisitObjectsInUse([&walk, &out](const PdfDict& dict) {
        if (!LooksLikeSignature(dict)) return true;
        const auto at = dict.OffsetOf(dict.Get("/Contents").value_or(""));
        if (at && walk.held.count(*at) != 0) return true;
        out.problem = Reason::Of("sig.no-field");
        return false;
      });
    }
  } catch (const PdfStructureError& e) {
    out.problem = StructureProblem(e);
  }
  return out;
}

}  // namespace fm
