// Files made to exhaust a PDF reader, built on a sealed report: an update is
// appended that only a reader without bounds pays for, and the whole is sealed
// again, as a forger who knows the seal's algorithm would. Each is made in
// memory in a fraction of a second, whatever it claims; the tests judge their
// verdicts and the benchmarks time them beside a genuine report of the same
// size (GenuineOfSize).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "seal/Seal.h"

namespace fm::test::hostile {

inline std::string Deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                9) != Z_OK)
    throw std::runtime_error("zlib cannot compress");
  out.resize(size);
  return out;
}

// count zero bytes deflated, made a MiB at a time.
inline std::string DeflatedZeros(std::uint64_t count) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("zlib cannot compress");
  const std::vector<unsigned char> zeros(1 << 20, 0);
  std::string out;
  unsigned char chunk[1 << 14];
  for (std::uint64_t left = count;;) {
    const auto n = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
    left -= n;
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = n;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      status = deflate(&z, flush);
      out.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    } while (z.avail_out == 0);
    if (flush == Z_FINISH && status == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

// The number after the last startxref: where the newest section stands.
inline std::string LastStartxref(const std::string& pdf) {
  const std::size_t at = pdf.rfind("startxref") + 9;
  const std::size_t begin = pdf.find_first_of("0123456789", at);
  return pdf.substr(begin, pdf.find_first_not_of("0123456789", begin) - begin);
}

// "/Key N G R" as the last trailer (or cross-reference stream) of pdf has it;
// empty when it has none.
inline std::string LastEntry(const std::string& pdf, const std::string& key) {
  const std::size_t at = pdf.rfind(key + " ");
  if (at == std::string::npos) return {};
  const std::size_t end = pdf.find('R', at + key.size());
  return end == std::string::npos ? std::string() : pdf.substr(at, end + 1 - at);
}

// The seal put back to its placeholder and computed again over every byte.
inline std::string Resealed(std::string pdf) {
  const std::size_t at = pdf.find(std::string(kSealKey));
  if (at == std::string::npos) throw std::runtime_error("no seal to renew");
  const std::string placeholder = seal_placeholder();
  pdf.replace(at, placeholder.size(), placeholder);
  SealReport(reinterpret_cast<unsigned char*>(pdf.data()), pdf.size());
  return pdf;
}

// Objects appended as an update: each "N 0 obj ... endobj" gets a row of a
// classic table whose trailer names root, the previous section and the
// document information the report's last trailer names.
class Update {
 public:
  explicit Update(std::string pdf)
      : pdf_(std::move(pdf)), prev_(LastStartxref(pdf_)), info_(LastEntry(pdf_, "/Info")) {}
  // The catalog the report's last trailer names: "N G R".
  std::string Root() const {
    const std::string root = LastEntry(pdf_, "/Root");
    return root.empty() ? "1 0 R" : root.substr(6);
  }

  void Object(unsigned number, const std::string& body) {
    pdf_ += "\n";
    rows_.push_back({number, pdf_.size()});
    pdf_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  // The section for the objects so far; count empty sections follow it, each
  // naming the one before.
  void Section(const std::string& root, int empty = 0) {
    std::string prev = prev_;
    for (int i = 0; i <= empty; ++i) {
      const std::size_t at = pdf_.size();
      pdf_ += "xref\n";
      for (const auto& [number, offset] : i == 0 ? rows_ : decltype(rows_){}) {
        char row[32];
        std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", offset);
        pdf_ += std::to_string(number) + " 1\n" + row;
      }
      if (i > 0 || rows_.empty()) pdf_ += "0 0\n";
      pdf_ += "trailer\n<< /Size 1000 /Root " + root + (info_.empty() ? "" : " " + info_) +
              " /Prev " + prev + " >>\n";
      prev = std::to_string(at);
    }
    rows_.clear();
    prev_ = prev;
  }
  // The update sealed, with startxref naming the last section.
  std::string Sealed() const { return Resealed(pdf_ + "startxref\n" + prev_ + "\n%%EOF\n"); }
  std::size_t Size() const { return pdf_.size(); }
  const std::string& Prev() const { return prev_; }
  std::string& Text() { return pdf_; }
  void SetPrev(std::string prev) { prev_ = std::move(prev); }

 private:
  std::string pdf_;
  std::string prev_;
  std::string info_;
  std::vector<std::pair<unsigned, std::size_t>> rows_;
};

// A cross-reference stream appended as the newest section, /W [1 0 0]: one byte
// for each row, all zeros (free), claiming size rows; copies of it chained.
inline std::string HugeXrefStream(const std::string& report, std::uint64_t size,
                                  std::uint64_t zeros, int copies = 1) {
  Update update(report);
  const std::string data = DeflatedZeros(zeros);
  for (int i = 0; i < copies; ++i) {
    std::string& pdf = update.Text();
    pdf += "\n";
    const std::size_t at = pdf.size();
    pdf += std::to_string(900 + i) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
           " /W [1 0 0] /Root " + update.Root() + " /Prev " + update.Prev() +
           " /Filter /FlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
    update.SetPrev(std::to_string(at));
  }
  return update.Sealed();
}

// A classic table whose subsection claims count rows and holds one.
inline std::string HugeTableCount(const std::string& report, std::uint64_t count) {
  Update update(report);
  std::string& pdf = update.Text();
  const std::size_t at = pdf.size();
  pdf += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f\r\ntrailer\n<< /Size " +
         std::to_string(count) + " /Root " + update.Root() + " /Prev " + update.Prev() + " >>\n";
  update.SetPrev(std::to_string(at));
  return update.Sealed();
}

// A newest section of one row (object 0, free) whose /Size claims size
// objects: a classic table's trailer, or a cross-reference stream with an
// /Index of that one row. Nothing else is claimed: a reader that sizes a
// table by /Size pays for what no row lists.
inline std::string HugeSize(const std::string& report, std::uint64_t size, bool stream) {
  Update update(report);
  std::string& pdf = update.Text();
  pdf += "\n";
  const std::size_t at = pdf.size();
  if (stream) {
    const std::string row = Deflated(std::string(1, '\0') + std::string(4, '\0'));
    pdf += "922 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
           " /Index [0 1] /W [1 4 0] /Root " + update.Root() + " /Prev " + update.Prev() +
           " /Filter /FlateDecode /Length " + std::to_string(row.size()) + " >>\nstream\n" + row +
           "\nendstream\nendobj\n";
  } else {
    pdf += "xref\n0 1\n0000000000 65535 f\r\ntrailer\n<< /Size " + std::to_string(size) +
           " /Root " + update.Root() + " /Prev " + update.Prev() + " >>\n";
  }
  update.SetPrev(std::to_string(at));
  return update.Sealed();
}

// A signature field whose kids are all one dictionary of about kid_bytes
// (entries when many_entries, else one long string), named kids times, in a
// form that revisions sections see (the newest with the objects, the rest
// empty).
inline std::string ManyKids(const std::string& report, int kids, std::size_t kid_bytes,
                            int revisions, bool many_entries = false) {
  Update update(report);
  std::string pad;
  if (many_entries) {
    pad.reserve(kid_bytes);
    for (std::size_t i = 0; pad.size() < kid_bytes; ++i) pad += "/k" + std::to_string(i) + " 0 ";
  } else {
    pad = "/Pad (" + std::string(kid_bytes, 'x') + ")";
  }
  update.Object(903, "<< /T (kid) " + pad + " >>");
  std::string refs = "[";
  for (int i = 0; i < kids; ++i) refs += " 903 0 R";
  update.Object(902, "<< /FT /Sig /T (field) /Kids " + refs + " ] >>");
  update.Object(901, "<< /Type /Catalog /AcroForm << /Fields [902 0 R] >> >>");
  update.Section("901 0 R", revisions - 1);
  return update.Sealed();
}

// count empty sections chained after the report's.
inline std::string ManySections(const std::string& report, int count) {
  Update update(report);
  update.Section(update.Root(), count - 1);
  return update.Sealed();
}

// Fields nested depth deep, each the only kid of the one before.
inline std::string DeepKids(const std::string& report, int depth) {
  Update update(report);
  for (int i = 0; i < depth; ++i) {
    const std::string kids = i + 1 < depth ? " /Kids [" + std::to_string(911 + i) + " 0 R]" : "";
    update.Object(910 + i, "<< /FT /Sig /T (f" + std::to_string(i) + ")" + kids + " >>");
  }
  update.Object(909, "<< /Type /Catalog /AcroForm << /Fields [910 0 R] >> >>");
  update.Section("909 0 R");
  return update.Sealed();
}

// A form of count distinct fields, each its own object.
inline std::string ManyFields(const std::string& report, int count) {
  Update update(report);
  std::string refs = "[";
  for (int i = 0; i < count; ++i) {
    update.Object(1000 + i, "<< /FT /Tx /T (f" + std::to_string(i) + ") >>");
    refs += " " + std::to_string(1000 + i) + " 0 R";
  }
  update.Object(999, "<< /Type /Catalog /AcroForm << /Fields " + refs + " ] >> >>");
  update.Section("999 0 R");
  return update.Sealed();
}

// An object stream claiming objects entries (its table "i 0" for each),
// listed by a cross-reference stream whose last row names its last object,
// so that a reader asked for it parses the whole table.
inline std::string ObjectStreamOf(const std::string& report, std::uint32_t objects) {
  Update update(report);
  std::string header;
  for (std::uint32_t i = 0; i < objects; ++i) header += std::to_string(2000 + i) + " 0 ";
  const std::string stream = Deflated(header + "<< /T (x) >>");
  std::string& pdf = update.Text();
  pdf += "\n";
  const std::size_t stm_at = pdf.size();
  pdf += "920 0 obj\n<< /Type /ObjStm /N " + std::to_string(objects) + " /First " +
         std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
         std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream\nendobj\n";
  // Rows of /W [1 4 4] for objects 920 (the stream), 921 (this section) and
  // the stream's last object.
  auto row = [](int type, std::uint64_t a, std::uint64_t b) {
    std::string r(1, static_cast<char>(type));
    for (int k = 3; k >= 0; --k) r += static_cast<char>(a >> (8 * k));
    for (int k = 3; k >= 0; --k) r += static_cast<char>(b >> (8 * k));
    return r;
  };
  const std::size_t xref_at = pdf.size();
  const std::string rows =
      Deflated(row(1, stm_at, 0) + row(1, xref_at, 0) + row(2, 920, objects - 1));
  pdf += "921 0 obj\n<< /Type /XRef /Size " + std::to_string(2000 + objects) +
         " /W [1 4 4] /Index [920 2 " + std::to_string(2000 + objects - 1) + " 1] /Root " +
         update.Root() + " /Prev " + update.Prev() + " /Filter /FlateDecode /Length " +
         std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  update.SetPrev(std::to_string(xref_at));
  return update.Sealed();
}

// The report with an update that adds one object of pseudo-random stream
// bytes, so that the whole is size bytes: a genuine report of that size, to
// time a hostile file beside.
inline std::string GenuineOfSize(const std::string& report, std::size_t size) {
  Update update(report);
  const std::size_t room = size > report.size() + 400 ? size - report.size() - 400 : 0;
  std::string data(room, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (char& byte : data) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state);
  }
  update.Object(930, "<< /Length " + std::to_string(room) + " >>\nstream\n" + data + "\nendstream");
  update.Section(update.Root());
  return update.Sealed();
}

}  // namespace fm::test::hostile
