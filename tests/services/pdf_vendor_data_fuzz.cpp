// Arbitrary vendor data through what reads it: signer names for the 8-bit
// functions, document texts for report attributes, signature information and
// byte-range streams for the signature records, and whole reports.
//
// Input: byte 0 picks the stream's behaviour, bytes 1-2 the split point; the
// rest is text (first part) and UTF-16 units / stream bytes (second part).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/facets/pdf_signature_handler.h"
#include "services/reports/pdf_metadata_report.h"
#include "services/reports/validation_report.h"
#include "services/reports/xml_text.h"
#include "services/text/name_latin1.h"

namespace {

// Aborts instead of asserting, so the check still fires with NDEBUG and the fuzzer sees a crash.
// The do-while(0) lets it stand as one statement after an if.
#define Check(ok) \
  do {                                                               \
    if (!(ok)) {                                                     \
      std::fprintf(stderr, "check failed at line %d\n", __LINE__);   \
      std::abort();                                                  \
    }                                                                \
  } while (0)

// Well-formed UTF-8 without the characters XML cannot carry raw in an
// attribute.
void CheckAttributeText(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // An ampersand must open one of the five predefined entities. Only the '&' itself is stepped
    // over; the entity's remaining letters are then checked as ordinary ASCII.
    if (c == '&') {
      bool entity = false;
      for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        entity = entity || s.compare(i, std::strlen(e), e) == 0;
      }
      Check(entity);
      ++i;
      continue;
    }
    Check(c != '<' && c != '"' && c != '\'' && c != '>' && c >= 0x20 && c != 0x7F);
    // The lead byte sets the length: for example 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. A
    // stray continuation byte (0x80-0xBF) falls in the 2 case and is refused by the next check,
    // together with 0xC0 and 0xC1.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    Check(c < 0x80 || c >= 0xC2);
    // The whole sequence must fit in the string, and each following byte must have the 10xxxxxx
    // form.
    Check(i + n <= s.size());
    for (size_t k = 1; k < n; ++k) Check((static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80);
    i += n;
  }
}

// The byte-range source that Read serves. data and size are the signed bytes, at is the read
// position, and mode is input byte 0 modulo 4.
struct Stream {
  const uint8_t* data;
  size_t size;
  size_t at;
  uint8_t mode;
};

// Mode 1 fails every read. Mode 2 reports one byte more than was asked on its first call, without
// copying. Otherwise it copies the next bytes until the data runs out, then returns 0.
int32_t Read(intptr_t context, unsigned char* buffer, int32_t size) {
  auto& s = *reinterpret_cast<Stream*>(context);
  if (s.mode == 1) return -1;
  if (s.mode == 2 && s.at == 0) {
    s.at = 1;
    return size + 1;
  }
  const size_t n = std::min(static_cast<size_t>(size), s.size - s.at);
  std::memcpy(buffer, s.data + s.at, n);
  s.at += n;
  return static_cast<int32_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0] % 4;
  // Bytes 1 and 2 give a little-endian split, e.g. 0x10 0x01 gives 272. It is clamped to the
  // remaining length, so the text may take everything and leave the second part empty.
  size_t split = static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8;
  data += 3;
  size -= 3;
  if (split > size) split = size;
  const std::string text(reinterpret_cast<const char*>(data), split);

  // Whatever the text holds, the Latin-1 name may only shrink and may carry no doubled, leading or
  // trailing space.
  const std::string latin1 = kroServices::NameToLatin1(text);
  Check(latin1.size() <= text.size());
  Check(latin1.find("  ") == std::string::npos);
  Check(latin1.empty() || (latin1.front() != ' ' && latin1.back() != ' '));

  const std::string escaped = kroServices::EscapeAttributeText(text);
  // The longest entity, &quot; or &apos;, has six characters, so escaping grows the text at most
  // sixfold.
  Check(escaped.size() <= 6 * text.size());
  CheckAttributeText(escaped);

  // The second part as UTF-16 units (terminated) and as the signed bytes.
  std::vector<char16_t> units((size - split) / 2 + 1, 0);
  // The units are copied in host byte order. An odd last byte is left out, and the extra zero unit
  // ends the text.
  std::memcpy(units.data(), data + split, (size - split) / 2 * 2);
  App::SignatureCollector::Instance().Clear();
  App::PdfSignatureInfo info{};
  info.text0 = text.c_str();
  info.text2 = units.data();
  info.data6 = data + split;
  info.length6 = static_cast<int32_t>(size - split);
  Stream stream{data + split, size - split, 0, mode};
  // In mode 3 no read function is handed over at all.
  App::PdfByteRangeStream range{0, mode == 3 ? nullptr : &Read,
                                reinterpret_cast<intptr_t>(&stream)};
  const int32_t collected = App::CollectSignatureData(&info, &range);
  const auto records = App::SignatureCollector::Instance().Records();
  // A result of zero means one record of nine fields was stored, and its field 7 holds exactly as
  // many bytes as the second part. Any other result must leave no record.
  if (collected == 0) {
    Check(records.size() == 1 && records[0]->size() == 9);
    Check((*records[0])[7].size() == size - split);
  } else {
    Check(records.empty());
  }

  kroServices::PdfMetadata m;
  m.texts.push_back({1, static_cast<float>(split), text, text});
  m.imageCount = 1;
  m.images.push_back({1, 1, "AA=="});
  const std::string report = kroServices::WritePdfMetadataReport(m);
  // The document text has to appear as the report's basic font name, escaped exactly as
  // EscapeAttributeText escapes it.
  Check(report.find("basicfontname=\"" + escaped + "\"") != std::string::npos);
  kroServices::ValidationReportWriter validation;
  // The split value doubles as the message's first number, so the validation writer meets
  // arbitrary values; only a non-empty result is required.
  validation.AddMessage({static_cast<int32_t>(split), -1, 0, 0, ""});
  Check(!validation.Finish().empty());
  return 0;
}
