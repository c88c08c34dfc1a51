// Writing the long-term update: the newest revision's catalog, form and first
// page are read through the document's structure and written again with only
// the entries the update changes; the store's certificates come from the
// signatures' own CMS and from the tokens, and the token is asked for once
// the covered bytes are laid out.
#include "signature/LongTermUpdate.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "cms/CmsSignedData.h"
#include "pdfread/PdfDocument.h"
#include "platform/Hex.h"
#include "signature/SealFreeBits.h"
#include "signature/SignatureFields.h"
#include "signature/UpdateBytes.h"
#include "timestamp/TimestampToken.h"

namespace fm {
namespace {

using Der = std::vector<unsigned char>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The largest certificate or revocation list the store takes from an earlier one.
constexpr std::size_t kMaxStoredObject = 1 << 20;
// Tokens asked for at most: the first may show certificates the store lacks.
constexpr int kMaxTokenRequests = 3;

// Declared noreturn because callers use their optionals straight after the check, as in `if
// (!root) Unfit(...)`. It must go on throwing: a plain return here would let them dereference
// empty values.
[[noreturn]] void Unfit(const std::string& what) {
  throw SigningError("the report cannot be timestamped: " + what);
}

// The generation is fixed at 0, which is why ReadBase and Numbers refuse references of another
// generation: 7 2 R would come back as 7 0 R, a different object.
std::string Ref(std::uint64_t number) { return std::to_string(number) + " 0 R"; }

Entries Own(const PdfDict& dict) {
  // The keys and values are copied into strings of their own, since Base outlives the PdfDocument
  // that ReadBase opens and closes.
  Entries entries;
  for (const auto& [key, value] : *dict.entries) entries.emplace_back(key, value);
  return entries;
}

// Sets key to value where it stands, or adds it at the end.
void Put(Entries& entries, std::string_view key, const std::string& value) {
  // An existing key keeps its place and only its value changes, so a dictionary written again with
  // Text does not gain a second entry of the same name.
  for (auto& [k, v] : entries)
    if (PdfNameIs(k, key)) {
      v = value;
      return;
    }
  entries.emplace_back(std::string(key), value);
}

std::string Text(const Entries& entries) {
  std::string text;
  for (const auto& [key, value] : entries) text.append(key).append(" ").append(value).append("\n");
  return text;
}

std::string RefArray(const std::vector<std::uint64_t>& numbers) {
  std::string text = "[";
  // The numbers 12 and 15 give [12 0 R 15 0 R]; an empty list gives [].
  for (std::size_t i = 0; i < numbers.size(); ++i) text += (i == 0 ? "" : " ") + Ref(numbers[i]);
  return text + "]";
}

std::vector<std::uint64_t> Numbers(const std::vector<PdfRef>& refs) {
  std::vector<std::uint64_t> numbers;
  // Only the number is kept, so the generation has to be checked here, before it is lost to Ref's
  // fixed 0.
  for (const PdfRef& ref : refs) {
    if (ref.generation != 0) Unfit("an object of a generation other than 0");
    numbers.push_back(ref.number);
  }
  return numbers;
}

// A direct array of references (or none at all: empty).
std::vector<std::uint64_t> RefList(const PdfDict& dict, std::string_view key, const char* what) {
  const auto value = dict.Get(key);
  // An absent key is an empty list, but a value that does not parse stops the update. LayOut
  // writes these lists out again from the numbers alone, so treating an unreadable one as empty
  // would drop its fields or annotations from the new revision.
  if (!value) return {};
  const auto refs = ParsePdfRefArray(*value);
  if (!refs) Unfit(std::string("its ") + what + " is not an array of references");
  return Numbers(*refs);
}

void AddUnique(std::vector<Der>& list, Der der) {
  // Equality is that of the whole DER encoding, and the first occurrence keeps its position, so
  // the order of objects in the update follows the order in which certificates were met.
  if (std::find(list.begin(), list.end(), der) == list.end()) list.push_back(std::move(der));
}

// The certificates a time-stamp token carries.
std::vector<Der> TokenCertificates(std::span<const unsigned char> token) {
  // An unreadable token gives an empty list rather than an error. ReadBase then simply has nothing
  // to add for it, while AppendLongTermUpdate treats an empty list from a new token as a failure.
  std::vector<Der> out;
  const Pkcs7Ptr p7 = ReadTimestampToken(token);
  if (!p7 || PKCS7_type_is_signed(p7.get()) == 0 || p7->d.sign == nullptr) return out;
  STACK_OF(X509)* certs = p7->d.sign->cert;
  for (int i = 0; certs != nullptr && i < sk_X509_num(certs); ++i) {
    // A null pointer makes i2d_X509 allocate the buffer, which is ours to free once copied. The
    // certificates themselves are borrowed from p7 and must not be freed; the stack is null when
    // the token carries none.
    unsigned char* der = nullptr;
    const int size = i2d_X509(sk_X509_value(certs, i), &der);
    if (size <= 0) continue;
    AddUnique(out, Der(der, der + size));
    OPENSSL_free(der);
  }
  return out;
}

X509Ptr ReadCertificate(const Der& der) {
  const unsigned char* p = der.data();
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  // d2i_X509 moves p past what it read, so a certificate followed by further bytes ends short of
  // the end and is refused.
  if (cert && p != der.data() + der.size()) cert.reset();
  return cert;
}

// The http URLs of cert's CRL distribution points.
std::vector<std::string> CrlUrls(X509* cert) {
  std::vector<std::string> urls;
  // The result is null when the certificate has no such extension. The loop tests for that, and
  // the pop_free at the end accepts null.
  auto* points = static_cast<STACK_OF(DIST_POINT)*>(
      X509_get_ext_d2i(cert, NID_crl_distribution_points, nullptr, nullptr));
  for (int i = 0; points != nullptr && i < sk_DIST_POINT_num(points); ++i) {
    const DIST_POINT* point = sk_DIST_POINT_value(points, i);
    // Type 0 is the full name, a list of general names; the other form is a name relative to the
    // issuer and holds no URL.
    if (point->distpoint == nullptr || point->distpoint->type != 0) continue;
    const GENERAL_NAMES* names = point->distpoint->name.fullname;
    for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
      const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, j);
      if (name->type != GEN_URI) continue;
      const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
      const std::string url(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                            static_cast<std::size_t>(ASN1_STRING_length(uri)));
      // Other schemes, such as https or ldap, are passed over, so CrlFetcher is handed nothing but
      // plain http URLs.
      if (url.rfind("http://", 0) == 0) urls.push_back(url);
    }
  }
  sk_DIST_POINT_pop_free(points, DIST_POINT_free);
  return urls;
}

// The revocation lists of certs that their issuers (among certs) signed,
// fetched once per URL. A list that cannot be had or checked is left out:
// the store only helps, it never vouches.
std::vector<Der> FetchCrls(const std::vector<Der>& certs, const CrlFetcher& fetch,
                           std::map<std::string, std::optional<Der>>& fetched) {
  // Certificates that do not parse are left out, both as sources of URLs and as possible issuers.
  std::vector<X509Ptr> parsed;
  for (const Der& der : certs)
    if (X509Ptr cert = ReadCertificate(der)) parsed.push_back(std::move(cert));
  std::vector<Der> crls;
  for (const X509Ptr& cert : parsed) {
    for (const std::string& url : CrlUrls(cert.get())) {
      // try_emplace puts an empty optional in place for a new URL, so a failed fetch is remembered
      // too and not tried again. The map outlives this call: it serves the later token requests of
      // one update and, when the caller passes a LongTermMemory, later updates as well.
      auto [at, fresh] = fetched.try_emplace(url);
      if (fresh) at->second = fetch(url);
      if (!at->second) continue;
      const Der& der = *at->second;
      const unsigned char* p = der.data();
      OpenSslPtr<X509_CRL, X509_CRL_free> crl(
          d2i_X509_CRL(nullptr, &p, static_cast<long>(der.size())));
      if (!crl || p != der.data() + der.size()) continue;
      for (const X509Ptr& issuer : parsed) {
        // Names alone do not decide, as two certificates may share a subject: on a match whose key
        // does not verify the list, the search goes on to the next one. A list that no certificate
        // here signed is not stored.
        if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_subject_name(issuer.get())) ==
                0 &&
            X509_CRL_verify(crl.get(), X509_get0_pubkey(issuer.get())) == 1) {
          AddUnique(crls, der);
          break;
        }
      }
    }
  }
  // Lists that failed to parse or verify leave entries in OpenSSL's error queue; cleared here,
  // they cannot turn up in the message of a later, unrelated failure.
  ERR_clear_error();
  return crls;
}

// One signature the store keeps material for.
struct Covered {
  std::string vri_key;     // SHA-1 of its /Contents, uppercase hexadecimal
  std::vector<Der> certs;  // its signer's and its signature-timestamp tokens'
};

// What the update starts from, as the newest revision has it.
struct Base {
  // Becomes /Prev of the new trailer, which links the update to the revisions before it.
  std::uint64_t startxref = 0;
  // The trailer's /Size is one above the highest object number in use, so LayOut numbers its new
  // objects from here.
  std::uint64_t size = 0;
  PdfRef root;
  Entries catalog;
  std::optional<std::uint64_t> form_number;  // none: the form stands in the catalog
  Entries form;
  std::vector<std::uint64_t> fields;
  PdfRef page;
  Entries page_dict;
  std::vector<std::uint64_t> annots;
  Entries trailer;  // /Info and /ID as they are
  // The earlier store: its references and what each holds, its VRI entries.
  std::vector<std::pair<std::uint64_t, Der>> stored_certs, stored_crls;
  // Keyed by a slash and the signature's vri_key, with the entry's dictionary as text; LayOut
  // parses that text again to merge into it.
  Entries vri;
  std::vector<Covered> signatures;
  std::set<std::string> field_names;
};

std::string Sha1Hex(const Der& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr) != 1)
    throw SigningError("timestamping failed: " + TakeOpenSslError());
  // The 20 bytes of a SHA-1 become 40 hexadecimal digits.
  return HexBytesUpper(std::vector<unsigned char>(digest, digest + size));
}

std::vector<std::pair<std::uint64_t, Der>> Stored(PdfDocument& document, const PdfDict& dss,
                                                  std::string_view key) {
  // The contents are read along with the numbers so that LayOut can recognise a certificate or
  // list already stored, and refer to the old object instead of writing it twice.
  std::vector<std::pair<std::uint64_t, Der>> stored;
  for (const std::uint64_t number : RefList(dss, key, "store")) {
    const auto stream = document.Object(PdfRef{static_cast<std::uint32_t>(number), 0});
    if (!stream) Unfit("its store names an object it lacks");
    const std::string data = document.Stream(*stream, kMaxStoredObject);
    stored.emplace_back(number, Der(data.begin(), data.end()));
  }
  return stored;
}

Base ReadBase(const std::vector<unsigned char>& report) {
  // The view and everything the document reads through it rest on report, which must stay
  // unchanged until this function returns. Structure errors thrown on the way leave as
  // SigningError through Unfit.
  const std::string_view text(reinterpret_cast<const char*>(report.data()), report.size());
  MemoryPdfSource source(text);
  Base base;
  try {
    PdfDocument document(source);
    // The update is one more cross-reference section: the file must stay
    // one that validation follows to its end.
    if (document.Revisions() >= kPdfMaxSections)
      Unfit("it holds as many updates as a report may (" + std::to_string(kPdfMaxSections) +
            " cross-reference sections)");
    const auto startxref = FindPdfStartXref(text);
    if (!startxref) Unfit("no startxref");
    base.startxref = *startxref;
    const PdfDict& trailer = document.Trailer(0);
    // A missing entry is parsed as an empty string, which fails like a malformed one, so one test
    // below covers both.
    const auto size = ParsePdfUnsigned(trailer.Get("/Size").value_or(""));
    const auto root = ParsePdfRef(trailer.Get("/Root").value_or(""));
    if (!size || !root || *size > 0xFFFFFF00u || root->generation != 0)
      Unfit("no /Root or /Size in the trailer");
    base.size = *size;
    base.root = *root;
    for (const char* key : {"/Info", "/ID"})
      if (const auto value = trailer.Get(key)) base.trailer.emplace_back(key, *value);

    const auto catalog = document.Object(base.root);
    if (!catalog) Unfit("no catalog");
    base.catalog = Own(*catalog);

    const auto form_value = catalog->Get("/AcroForm");
    if (!form_value) Unfit("it is not signed (no form)");
    const auto form_ref = ParsePdfRef(*form_value);
    if (form_ref && form_ref->generation != 0) Unfit("a form of a generation other than 0");
    // A form that stands directly in the catalog has no number; LayOut then gives it one and
    // points the catalog at it.
    if (form_ref) base.form_number = form_ref->number;
    const auto form = document.Resolve(*catalog, *form_value);
    if (!form) Unfit("an unreadable form");
    base.form = Own(*form);
    base.fields = RefList(*form, "/Fields", "form's /Fields");

    // Walks from the root of the page tree down its first kids to the first page, where the new
    // field's widget goes. The depth limit ends the walk in a tree whose /Kids lead back to
    // themselves.
    auto node = ParsePdfRef(catalog->Get("/Pages").value_or(""));
    for (int depth = 0; node && depth < kPdfMaxDepth; ++depth) {
      const auto dict = document.Object(*node);
      if (!dict) break;
      if (PdfNameIs(dict->Get("/Type").value_or(""), "/Page")) {
        if (node->generation != 0) Unfit("a page of a generation other than 0");
        base.page = *node;
        base.page_dict = Own(*dict);
        base.annots = RefList(*dict, "/Annots", "page's /Annots");
        break;
      }
      const auto kids = ParsePdfRefArray(dict->Get("/Kids").value_or(""));
      if (!kids || kids->empty()) break;
      node = kids->front();
    }
    // page_dict is filled only when a page was found, so its being empty stands for every way the
    // walk can fail.
    if (base.page_dict.empty()) Unfit("no page");

    if (const auto dss_value = catalog->Get("/DSS")) {
      const auto dss = document.Resolve(*catalog, *dss_value);
      if (!dss) Unfit("an unreadable store");
      base.stored_certs = Stored(document, *dss, "/Certs");
      base.stored_crls = Stored(document, *dss, "/CRLs");
      if (const auto vri_value = dss->Get("/VRI")) {
        const auto vri = document.Resolve(*dss, *vri_value);
        if (!vri) Unfit("an unreadable store");
        base.vri = Own(*vri);
      }
    }

    const SignatureFields found = FindSignatureFields(document);
    if (!found.problem.empty()) Unfit(found.problem.English());
    for (const PdfSignature& signature : found.signatures) {
      // A signature that cannot be read adds nothing to the store (whether
      // the report may be timestamped at all is its validation's to say).
      base.field_names.insert(signature.field);
      // Earlier document timestamps get no VRI entry, but their field names were recorded just
      // above, so the new field cannot take one of them.
      if (!signature.problem.empty() || PdfNameIs(signature.sub_filter, "/ETSI.RFC3161")) continue;
      CmsSignedData cms;
      if (const char* problem = ReadCmsSignedData(signature.der, &cms)) Unfit(problem);
      Covered covered{Sha1Hex(signature.der), {}};
      for (const DerElement& cert : cms.certificates) {
        const auto whole = cms.Whole(cert);
        AddUnique(covered.certs, Der(whole.begin(), whole.end()));
      }
      // The timestamp tokens inside the signature have signers of their own, whose certificates
      // are needed to check them later; they are listed with the signature they belong to.
      for (const DerElement& token : cms.timestamp_tokens)
        for (Der& cert : TokenCertificates(cms.Whole(token))) AddUnique(covered.certs, cert);
      base.signatures.push_back(std::move(covered));
    }
  } catch (const PdfStructureError& e) {
    Unfit(StructureProblem(e).English());
  }
  // Document timestamps do not count here: a report that holds only those is refused as unsigned.
  if (base.signatures.empty()) Unfit("it is not signed");
  return base;
}

// The update laid out with room for the token: bytes and where /Contents is.
struct Layout {
  std::vector<unsigned char> bytes;
  std::size_t contents_at = 0;
  std::size_t certificates = 0, crls = 0;
  std::string field;
  std::set<Der> stored;  // every certificate the store holds
};

Layout LayOut(const std::vector<unsigned char>& report, const Base& base,
              const std::vector<Der>& tsa_certs, const std::vector<Der>& crls) {
  Layout layout;
  auto& out = layout.bytes;
  // The report is copied whole and only added to. Earlier signatures cover byte ranges of it, so a
  // single changed byte would break them.
  out = report;
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  // Numbers are handed out in the order objects are written. With /Size 40, no earlier store,
  // three certificates and one list, the certificates take 40 to 42, the list 43, the store 44,
  // the timestamp 45 and the field 46. The new /Size is then 47, or 48 if the form stood in the
  // catalog and needed a number too.
  std::uint64_t next = base.size;
  UpdateBytes writer(out);
  auto append = [&writer](std::string_view piece) { writer.Append(piece); };
  auto begin_object = [&writer](std::uint64_t number) { writer.BeginObject(number); };
  // The earlier store's objects kept, new ones each a stream of its own.
  auto store = [&](const std::vector<std::pair<std::uint64_t, Der>>& old,
                   const std::vector<Der>& wanted, std::vector<std::uint64_t>& all) {
    std::map<Der, std::uint64_t> numbers;
    // Old objects keep their numbers and stay listed even when two hold the same bytes; the map
    // then keeps the first number for that content.
    for (const auto& [number, der] : old) {
      all.push_back(number);
      numbers.emplace(der, number);
    }
    for (const Der& der : wanted) {
      if (numbers.count(der) != 0) continue;
      const std::uint64_t number = next++;
      begin_object(number);
      // /Length counts the DER alone; the line break before endstream is not part of it.
      append("<< /Length " + std::to_string(der.size()) + " >>\nstream\n");
      out.insert(out.end(), der.begin(), der.end());
      append("\nendstream\nendobj\n");
      all.push_back(number);
      numbers.emplace(der, number);
    }
    return numbers;
  };

  // Gathers the signatures' certificates first, then the authority's, without repeats. Every
  // certificate looked up with cert_numbers.at below comes from this list, so the lookup cannot
  // fail.
  std::vector<Der> certs;
  for (const Covered& signature : base.signatures)
    for (const Der& cert : signature.certs) AddUnique(certs, cert);
  for (const Der& cert : tsa_certs) AddUnique(certs, cert);
  std::vector<std::uint64_t> cert_refs, crl_refs;
  const auto cert_numbers = store(base.stored_certs, certs, cert_refs);
  const auto crl_numbers = store(base.stored_crls, crls, crl_refs);
  for (const auto& [der, number] : cert_numbers) layout.stored.insert(der);
  layout.certificates = cert_refs.size();
  layout.crls = crl_refs.size();

  // Each signature's VRI entry: its certificates and the lists their issuers
  // signed, added to what an earlier store listed for it.
  Entries vri = base.vri;
  for (const Covered& signature : base.signatures) {
    std::vector<std::uint64_t> cert_list, crl_list;
    const std::string key = "/" + signature.vri_key;
    for (const auto& [k, v] : vri) {
      if (!PdfNameIs(k, key)) continue;
      // The old entry is read before it is replaced, so its certificate and list references are
      // carried over and only numbers it lacks are added.
      const auto old = ParsePdfDict(v, 0);
      if (!old) Unfit("an unreadable store entry");
      for (auto [list, numbers] : {std::pair{"/Cert", &cert_list}, std::pair{"/CRL", &crl_list}}) {
        const auto value = PdfLookup(*old, list);
        const auto refs = value ? ParsePdfRefArray(*value) : std::nullopt;
        if (value && !refs) Unfit("an unreadable store entry");
        if (refs) *numbers = Numbers(*refs);
      }
    }
    auto add = [](std::vector<std::uint64_t>& list, std::uint64_t number) {
      if (std::find(list.begin(), list.end(), number) == list.end()) list.push_back(number);
    };
    for (const Der& cert : signature.certs) add(cert_list, cert_numbers.at(cert));
    for (const Der& crl : crls) {
      // A list belongs to the signature when one of its certificates names it.
      const unsigned char* p = crl.data();
      OpenSslPtr<X509_CRL, X509_CRL_free> parsed(
          d2i_X509_CRL(nullptr, &p, static_cast<long>(crl.size())));
      for (const Der& cert : signature.certs) {
        const X509Ptr c = ReadCertificate(cert);
        if (parsed && c &&
            X509_NAME_cmp(X509_CRL_get_issuer(parsed.get()), X509_get_issuer_name(c.get())) == 0) {
          // Each list in crls went through store above, so it has a number. One match is enough,
          // hence the break.
          add(crl_list, crl_numbers.at(crl));
          break;
        }
      }
    }
    std::string value = "<< /Cert " + RefArray(cert_list);
    if (!crl_list.empty()) value += " /CRL " + RefArray(crl_list);
    // Put replaces the entry of a signature that had one and adds the others; entries for
    // signatures not covered here stay as they were.
    Put(vri, key, value + " >>");
  }

  const std::uint64_t dss = next++;
  begin_object(dss);
  append("<<\n/Type /DSS\n/Certs " + RefArray(cert_refs) + "\n" +
         (crl_refs.empty() ? "" : "/CRLs " + RefArray(crl_refs) + "\n") + "/VRI <<\n" + Text(vri) +
         ">>\n>>\nendobj\n");

  const std::uint64_t sig = next++;
  // Room for "[0 ", three numbers of up to ten digits, each with the space or bracket after it: 3
  // + 3 * 11 = 36 characters. Shorter numbers leave spaces behind, which PDF allows there.
  const std::string range_placeholder(3 * 11 + 3, ' ');
  begin_object(sig);
  append("<<\n/Type /DocTimeStamp\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.RFC3161\n/ByteRange ");
  const std::size_t range_at = out.size();
  append(range_placeholder);
  append("\n/Contents ");
  // This is the position of the opening angle bracket, not of the first digit: the brackets belong
  // to the part that is not covered.
  layout.contents_at = out.size();
  // Two digits for each byte of room. The token overwrites the first of them and the remaining
  // zeros stay as padding.
  append("<" + std::string(2 * kDocumentTimestampRoom, '0') + ">");
  append("\n>>\nendobj\n");

  // Takes the first free name: if the report already has DocumentTimestamp1, the new field is
  // DocumentTimestamp2.
  int index = 1;
  while (base.field_names.count("DocumentTimestamp" + std::to_string(index)) != 0) ++index;
  layout.field = "DocumentTimestamp" + std::to_string(index);
  const std::uint64_t field = next++;
  begin_object(field);
  append("<<\n/FT /Sig\n/T (" + layout.field + ")\n/V " + Ref(sig) +
         "\n/Type /Annot\n/Subtype /Widget\n/Rect [0 0 0 0]\n/F 132\n/P " + Ref(base.page.number) +
         "\n>>\nendobj\n");

  // The form, the catalog and the page are written under the numbers they had, so existing
  // references lead to the new versions without being touched.
  const std::uint64_t form = base.form_number ? *base.form_number : next++;
  Entries form_dict = base.form;
  std::vector<std::uint64_t> fields = base.fields;
  fields.push_back(field);
  Put(form_dict, "/Fields", RefArray(fields));
  Put(form_dict, "/SigFlags", "3");
  begin_object(form);
  append("<<\n" + Text(form_dict) + ">>\nendobj\n");

  Entries catalog = base.catalog;
  Put(catalog, "/DSS", Ref(dss));
  if (!base.form_number) Put(catalog, "/AcroForm", Ref(form));
  begin_object(base.root.number);
  append("<<\n" + Text(catalog) + ">>\nendobj\n");

  Entries page = base.page_dict;
  std::vector<std::uint64_t> annots = base.annots;
  annots.push_back(field);
  Put(page, "/Annots", RefArray(annots));
  begin_object(base.page.number);
  append("<<\n" + Text(page) + ">>\nendobj\n");

  // Comes after the last object, since the section has to give the offset of each one written
  // above.
  const std::size_t xref_at = writer.AppendCrossReference();
  append("trailer\n<<\n/Size " + std::to_string(next) + "\n/Root " + Ref(base.root.number) + "\n" +
         Text(base.trailer) + "/Prev " + std::to_string(base.startxref) + "\n>>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n");

  // The first byte after the closing bracket: the digits plus two brackets past contents_at. With
  // a room of 10000 bytes and contents_at 50000, the gap is 20002 characters and second is 70002;
  // a file of 71000 bytes then gets [0 50000 70002 998].
  const std::size_t second = layout.contents_at + 2 * kDocumentTimestampRoom + 2;
  const std::string ranges = "[0 " + std::to_string(layout.contents_at) + " " +
                             std::to_string(second) + " " + std::to_string(out.size() - second) +
                             "]";
  // Filled in last because the final length depends on the finished file, and written over the
  // spaces so that no offset in the cross-reference section moves. It lies in the covered bytes,
  // so it must be in place before CoveredDigest runs.
  std::copy(ranges.begin(), ranges.end(), out.begin() + static_cast<std::ptrdiff_t>(range_at));
  return layout;
}

// SHA-256 of the bytes the timestamp covers: all but its /Contents.
Der CoveredDigest(const Layout& layout) {
  // Must be the same gap as the /ByteRange LayOut wrote; a digest over other bytes would give a
  // token that does not match the document.
  const std::size_t second = layout.contents_at + 2 * kDocumentTimestampRoom + 2;
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), layout.bytes.data(), layout.contents_at) != 1 ||
      EVP_DigestUpdate(ctx.get(), layout.bytes.data() + second, layout.bytes.size() - second) !=
          1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
    throw SigningError("timestamping failed: " + TakeOpenSslError());
  return Der(digest, digest + size);
}

// The token with the seal's free bytes in its signer's unsigned attributes:
// its DER and where those bytes are. It must still verify as the TSA made it.
Der WithFreeBits(const Der& token, const Der& digest, std::size_t* free_at) {
  const unsigned char* p = token.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(token.size())));
  if (!cms || p != token.data() + token.size())
    throw SigningError("timestamping failed: the token is no CMS SignedData");
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  if (signers == nullptr || sk_CMS_SignerInfo_num(signers) != 1)
    throw SigningError("timestamping failed: the token has other than one signer");
  // Unsigned attributes are outside what the signer signed, so bytes can be added there without a
  // new signature. The token is encoded again in the process, though, and the check below makes
  // sure that this left it verifiable.
  Der der = EncodeWithFreeBits(cms.get(), sk_CMS_SignerInfo_value(signers, 0), free_at);

  const Pkcs7Ptr p7 = ReadTimestampToken(der);
  X509* signer = p7 ? TimestampSigner(p7.get()) : nullptr;
  OpenSslPtr<TS_VERIFY_CTX, TS_VERIFY_CTX_free> verify(TS_VERIFY_CTX_new());
  X509_STORE* store = X509_STORE_new();
  // A copy from OpenSSL's own allocator, because the verification context will free it.
  auto* imprint = static_cast<unsigned char*>(OPENSSL_memdup(digest.data(), digest.size()));
  const bool set_up = signer != nullptr && verify && store && imprint != nullptr &&
                      X509_STORE_add_cert(store, signer) == 1 &&
                      X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN) == 1;
  if (!set_up) {
    // Until the two setters below run, the store and the imprint belong to this function, so a
    // failed setup frees them here. Afterwards the context owns both, and freeing them again would
    // be a double free.
    X509_STORE_free(store);
    OPENSSL_free(imprint);
    throw SigningError("timestamping failed: the token cannot be checked");
  }
  TS_VERIFY_CTX_set_store(verify.get(), store);
  TS_VERIFY_CTX_set_imprint(verify.get(), imprint, static_cast<long>(digest.size()));
  TS_VERIFY_CTX_add_flags(verify.get(), TS_VFY_SIGNATURE | TS_VFY_IMPRINT);
  if (TS_RESP_verify_token(verify.get(), p7.get()) != 1)
    throw SigningError("timestamping failed: the token no longer verifies with the seal's bytes: " +
                       TakeOpenSslError());
  return der;
}

}  // namespace

LongTermUpdate AppendLongTermUpdate(const std::vector<unsigned char>& report,
                                    const SignatureTimestamper& timestamper,
                                    const CrlFetcher* fetch_crl, LongTermMemory* memory) {
  bool sealed = false;
  // The CRC is taken from the report before anything is added; it is the value the finished file
  // has to come back to.
  const std::uint32_t target = SealCrcOf(report, &sealed);
  if (!sealed) Unfit("it carries no valid seal");
  const Base base = ReadBase(report);

  LongTermMemory own;
  // Without a memory from the caller, a local one still spares repeated fetches between the token
  // requests of this call.
  LongTermMemory& learnt = memory != nullptr ? *memory : own;
  std::vector<Der> tsa_certs = learnt.tsa_certificates;
  // The token must cover a store that holds its own certificates, yet these are known only once a
  // token has come. With nothing learnt, the first token usually just shows them and the second is
  // kept; with the right ones remembered from an earlier report, the first is enough.
  for (int request = 0; request < kMaxTokenRequests; ++request) {
    std::vector<Der> certs;
    for (const Covered& signature : base.signatures)
      for (const Der& cert : signature.certs) AddUnique(certs, cert);
    for (const Der& cert : tsa_certs) AddUnique(certs, cert);
    const std::vector<Der> crls =
        fetch_crl != nullptr ? FetchCrls(certs, *fetch_crl, learnt.crls) : std::vector<Der>{};
    // Laid out afresh from the report on each round: more certificates shift the offsets, so
    // neither the old bytes nor the old digest can be used again.
    Layout layout = LayOut(report, base, tsa_certs, crls);
    const Der digest = CoveredDigest(layout);
    Reason problem;
    const auto token = timestamper(digest, problem);
    if (!token) throw SigningError(problem.empty() ? "no timestamp" : problem.English());

    // The token's certificates belong in the store it covers; when it lacks
    // one, the layout is made again with them (in place of any an earlier
    // token carried) and a new token asked for.
    const std::vector<Der> carried = TokenCertificates(*token);
    if (carried.empty())
      throw SigningError("timestamping failed: the token carries no certificate");
    const bool all_stored = std::all_of(carried.begin(), carried.end(),
                                        [&](const Der& c) { return layout.stored.count(c) != 0; });
    // Remembered even when this token is discarded, so the next update starts with the
    // certificates seen last.
    learnt.tsa_certificates = carried;
    if (!all_stored) {
      tsa_certs = carried;
      continue;
    }

    std::size_t free_at = 0;
    const Der der = WithFreeBits(*token, digest, &free_at);
    // Checked before copying: a longer token would run over the closing bracket and into covered
    // bytes.
    if (der.size() > kDocumentTimestampRoom)
      throw SigningError("timestamping failed: the token is larger than the room kept for it");
    const std::size_t hex_at = layout.contents_at + 1;
    const std::string hex = HexBytesUpper(der);
    std::copy(hex.begin(), hex.end(), layout.bytes.begin() + static_cast<std::ptrdiff_t>(hex_at));
    // Each byte takes two digits, so free bytes at offset 100 of the token start 200 digits after
    // hex_at. These digits can change after the token was issued because they lie in /Contents,
    // outside the digest, and in the token's unsigned attributes, outside its signature. This has
    // to be the last change to the bytes, as a later one would alter the CRC again.
    SolveSealDigits(layout.bytes, hex_at + 2 * free_at, 2 * kFreeBytes, target);

    LongTermUpdate update;
    update.bytes = std::move(layout.bytes);
    update.field = layout.field;
    update.contents_at = layout.contents_at;
    update.token = der;
    update.certificates = layout.certificates;
    update.crls = layout.crls;
    return update;
  }
  // Reached only when each of the requests brought a certificate that its own layout did not hold.
  throw SigningError(
      "timestamping failed: the time-stamping authority's certificates keep changing");
}

}  // namespace fm
