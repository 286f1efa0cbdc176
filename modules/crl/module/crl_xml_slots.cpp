// Slots 12 to 16: the XML views and the revocation check.
#include <string>
#include <string_view>
#include <vector>

#include "kernel/core/text_stream.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_frame.h"
#include "modules/crl/xml/crl_xml.h"
#include "modules/pkix/extensions/crl_reason.h"

namespace {

using crl::CrlRecord;
using Krnl::CkroDecRespCRL;
using Krnl::ResetPair;

// The text is written to a stream of its own and handed over whole, or not
// at all: a record that cannot be written gives an empty text.
std::string WindowText(const CrlRecord& r, uint32_t first, uint32_t last) {
  Krnl::TextStream text;
  if (!crl::CrlXmlEntryWindow(r, text, first, last)) return {};
  return std::move(text).str();
}

std::string SerialText(const CrlRecord& r, const std::string& serial) {
  Krnl::TextStream text;
  if (!crl::CrlXmlSerialEntry(r, text, serial)) return {};
  return std::move(text).str();
}

kroStatus AssignTwin(std::string* out, std::string text) {
  *out = std::move(text);
  return out->empty() ? KRO_E_NO_VALUE : KRO_OK;
}

}  // namespace

extern "C" {

kroStatus CrlGetXmlWindow(int32_t handle, char** text, int32_t* length, uint32_t first,
                          uint32_t last) {
  if (!ResetPair(text, length)) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    return Krnl::ExportTextOrStatus(WindowText(r, first, last), text, length,
                                    KRO_E_INVALID_ARG);
  });
}

kroStatus CrlGetXmlWindowStr(int32_t handle, std::string* out, uint32_t first, uint32_t last) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->clear();
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    return AssignTwin(out, WindowText(r, first, last));
  });
}

kroStatus CrlGetXmlForSerial(int32_t handle, char** text, int32_t* length, const char* serial,
                             int32_t serialLength) {
  if (!ResetPair(text, length)) return KRO_E_INVALID_ARG;
  if (!crl::InputOk(serial, serialLength) || serialLength == 0) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    return Krnl::ExportTextOrStatus(SerialText(r, std::string(serial, serialLength)), text,
                                    length, KRO_E_INVALID_ARG);
  });
}

kroStatus CrlGetXmlForSerialStr(int32_t handle, std::string* out, const char* serial,
                                int32_t serialLength) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->clear();
  if (!crl::InputOk(serial, serialLength) || serialLength == 0) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    return AssignTwin(out, SerialText(r, std::string(serial, serialLength)));
  });
}

kroStatus CrlCheckSerial(int32_t handle, const char* issuerText, int32_t issuerLength,
                         const char* serial, int32_t serialLength, ByteStringList* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->count = 0;
  out->items = nullptr;
  if (!crl::InputOk(issuerText, issuerLength) || !crl::InputOk(serial, serialLength) ||
      serialLength == 0) {
    return KRO_E_INVALID_ARG;
  }
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    // Without a complete index no answer is possible: "not revoked" would
    // be a guess.
    if (!r.indexComplete) return KRO_E_NOT_INITIALISED;
    // Views on the caller's bytes: a miss copies nothing.
    const std::string_view issuer =
        issuerLength > 0 ? std::string_view(issuerText, static_cast<size_t>(issuerLength))
                         : std::string_view();
    const std::string_view serialBytes(serial, static_cast<size_t>(serialLength));
    size_t at = 0;
    uint32_t offset = 0;
    // A miss allocates nothing.
    if (!crl::CrlLookupSerial(r, issuer, serialBytes, &at, &offset)) return KRO_E_NO_VALUE;
    // The answer's six items (issuer text, serial hex, an empty item, the
    // serial hex again, revocation time and reason name). Built in locals:
    // a module keeps no thread-local objects, whose storage the C library
    // allocates on first use and aborts the process when it cannot.
    std::vector<std::string> items(6);
    crl::CrlSerialHex(serialBytes, items[1]);
    items[0].assign(issuer);
    items[3] = items[1];
    items[4].assign(r.index->TimeAt(at));
    items[5] = x509::CrlReasonName(r.index->ReasonAt(at));
    return Krnl::ExportStringListPair(items, out);
  });
}

}  // extern "C"
