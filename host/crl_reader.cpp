/*
 * Wraps a loaded CRL decoder module behind typed calls. Load opens the shared object, runs its
 * Init with the CRL contract, and only then reads the function table whose slots each method casts
 * and calls by index. Each call that hands bytes over first checks that their size fits the
 * module's int32_t length, and answers KRO_E_INVALID_ARG without calling when it does not. Buffers
 * the module returns are copied or taken into strings and vectors, and each status passes through
 * OutOfMemoryThrown. IssuerMatchText stands apart: it reduces a DER Name to the text used for
 * issuer matching.
 */
#include "host/crl_reader.h"

#include "host/cert_reader.h"
#include "host/module_buffers.h"
#include "host/module_length.h"
#include "host/module_status.h"
#include "kernel/asn1/aobj.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/export/byte_string.h"

namespace krohost {

// Order matters: the module must load, Init must return KRO_OK, and only then is the table read
// from records_. Any failure returns null, with error filled in when it is not null.
std::unique_ptr<CrlReader> CrlReader::Load(const std::string& modulePath, std::string* error) {
  const Krnl::DecoderContract& layout = Krnl::kCrlContract;
  auto module = DecoderModule::Load(modulePath, layout.prefix, error);
  if (!module) return nullptr;
  std::unique_ptr<CrlReader> reader(new CrlReader(std::move(module)));
  // Init works on the reader's own records_, so the table read below comes from the same records
  // it filled.
  const kroStatus status = reader->module_->Init(reader->records_, layout);
  if (status != KRO_OK) {
    if (error != nullptr) *error = "Init of " + modulePath + " returned " + StatusName(status);
    return nullptr;
  }
  reader->table_ = DecoderModule::Table(reader->records_, layout);
  return reader;
}

// The module file is looked for beside the host, under this fixed name.
std::string CrlReader::DefaultModulePath() {
  return ModulePathBesideHost("kroRevListReader.so");
}

kroStatus CrlReader::Create(std::string_view bytes, int32_t* handle) const {
  int32_t length = 0;
  // ModuleLength fails when the size does not fit the module's int32_t length; the handle is set
  // to -1 so the caller does not keep a stale value.
  if (!ModuleLength(bytes.size(), &length)) {
    *handle = -1;
    return KRO_E_INVALID_ARG;
  }
  return OutOfMemoryThrown(Slot<crl::CrlCreateFn>(crl::kSlotCreate)(bytes.data(), length, handle));
}
kroStatus CrlReader::Decode(int32_t handle) const {
  return OutOfMemoryThrown(Slot<crl::CrlHandleFn>(crl::kSlotDecode)(handle));
}
kroStatus CrlReader::DecodeLarge(int32_t handle) const {
  return OutOfMemoryThrown(Slot<crl::CrlHandleFn>(crl::kSlotDecodeLarge)(handle));
}
kroStatus CrlReader::Release(int32_t handle) const {
  return Slot<crl::CrlHandleFn>(crl::kSlotRelease)(handle);
}

kroStatus CrlReader::Bytes(size_t slot, int32_t handle, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  // Whatever the module returned is taken into out before the status is looked at, even when the
  // status is an error.
  const kroStatus status = Slot<crl::CrlBytesFn>(slot)(handle, &buffer, &length);
  *out = TakeBytes(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::Twin(size_t slot, int32_t handle, std::string* out) const {
  return OutOfMemoryThrown(Slot<crl::CrlStringFn>(slot)(handle, out));
}

kroStatus CrlReader::XmlWindow(int32_t handle, uint32_t first, uint32_t last,
                               std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  const kroStatus status =
      Slot<crl::CrlXmlWindowFn>(crl::kSlotGetXmlWindow)(handle, &text, &length, first, last);
  *out = TakeBytes(text, length);
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::XmlWindowStr(int32_t handle, uint32_t first, uint32_t last,
                                  std::string* out) const {
  return OutOfMemoryThrown(
      Slot<crl::CrlXmlWindowStrFn>(crl::kSlotGetXmlWindowStr)(handle, out, first, last));
}

kroStatus CrlReader::XmlForSerial(int32_t handle, const std::string& serial,
                                  std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  int32_t serialLength = 0;
  if (!ModuleLength(serial.size(), &serialLength)) {
    out->clear();
    return KRO_E_INVALID_ARG;
  }
  const kroStatus status = Slot<crl::CrlXmlSerialFn>(crl::kSlotGetXmlForSerial)(
      handle, &text, &length, serial.data(), serialLength);
  *out = TakeBytes(text, length);
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::XmlForSerialStr(int32_t handle, const std::string& serial,
                                     std::string* out) const {
  int32_t serialLength = 0;
  if (!ModuleLength(serial.size(), &serialLength)) {
    out->clear();
    return KRO_E_INVALID_ARG;
  }
  return OutOfMemoryThrown(Slot<crl::CrlXmlSerialStrFn>(crl::kSlotGetXmlForSerialStr)(
      handle, out, serial.data(), serialLength));
}

kroStatus CrlReader::CheckSerial(int32_t handle, const std::string& issuerText,
                                 const std::string& serial, std::vector<std::string>* out) const {
  // The list starts empty, so TakeByteStrings sees zero items when the module leaves it untouched.
  ByteStringList list{0, nullptr};
  int32_t issuerLength = 0;
  int32_t serialLength = 0;
  // Both lengths are checked before the call. If either is too long, out is cleared and
  // KRO_E_INVALID_ARG is returned without reaching the module.
  if (!ModuleLength(issuerText.size(), &issuerLength) ||
      !ModuleLength(serial.size(), &serialLength)) {
    out->clear();
    return KRO_E_INVALID_ARG;
  }
  const kroStatus status = Slot<crl::CrlCheckSerialFn>(crl::kSlotCheckSerial)(
      handle, issuerText.data(), issuerLength, serial.data(), serialLength, &list);
  *out = TakeByteStrings(list.items, list.count);
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::NumberInfo(int32_t handle, std::vector<std::string>* out) const {
  ByteStringList list{0, nullptr};
  const kroStatus status = Slot<crl::CrlNumberInfoFn>(crl::kSlotGetNumberInfo)(handle, &list);
  *out = TakeByteStrings(list.items, list.count);
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::IssuerList(int32_t handle,
                                std::vector<std::pair<std::string, std::string>>* out) const {
  TextTuple* list = nullptr;
  int32_t count = 0;
  const kroStatus status = Slot<crl::CrlNameListFn>(crl::kSlotGetIssuerList)(handle, &list, &count);
  // out is cleared first, so earlier contents never mix with this answer. A tuple missing its
  // first or second text leaves that side of the pair empty.
  out->clear();
  for (const auto& texts : TakeTextTuples(list, count)) {
    std::pair<std::string, std::string> pair;
    if (texts.size() > 0 && texts[0]) pair.first = *texts[0];
    if (texts.size() > 1 && texts[1]) pair.second = *texts[1];
    out->push_back(std::move(pair));
  }
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::Signature(int32_t handle, std::string* algOid, std::string* value,
                               bool* spareEmpty) const {
  void* oid = nullptr;
  void* sig = nullptr;
  // spare starts as the sentinel 1 and spareLength as -1. So spareEmpty is true only when the
  // module set spare to null and its length to 0; a spare left untouched stays 1 and gives false.
  void* spare = reinterpret_cast<void*>(1);
  int32_t oidLength = 0;
  int32_t sigLength = 0;
  int32_t spareLength = -1;
  const kroStatus status = Slot<crl::CrlSignatureFn>(crl::kSlotGetSignature)(
      handle, &oid, &oidLength, &sig, &sigLength, &spare, &spareLength);
  *spareEmpty = spare == nullptr && spareLength == 0;
  // The sentinel was never a buffer from the module, so it is passed on as null instead of being
  // held.
  const HeldBuffer held[] = {HeldBuffer(oid), HeldBuffer(sig),
                             HeldBuffer(spare != reinterpret_cast<void*>(1) ? spare : nullptr)};
  *algOid = CopyBytes(oid, oidLength);
  *value = CopyBytes(sig, sigLength);
  return OutOfMemoryThrown(status);
}

kroStatus CrlReader::Identity(int32_t handle, uint32_t* id) const {
  return OutOfMemoryThrown(Slot<crl::CrlIdentityFn>(crl::kSlotGetIdentity)(handle, id));
}

kroStatus CrlReader::Extension(int32_t handle, const std::string& oid, std::string* value) const {
  ByteString* items = nullptr;
  int32_t count = 0;
  const kroStatus status =
      Slot<crl::CrlExtensionFn>(crl::kSlotGetExtension)(handle, oid.c_str(), &items, &count);
  // Only the first value the module returns is kept; when there is none, value is empty.
  std::vector<std::string> values = TakeByteStrings(items, count);
  *value = values.empty() ? std::string() : std::move(values.front());
  return OutOfMemoryThrown(status);
}

// Concatenates the display text of the CN, OU and O attributes, in that order, across all RDNs.
// Each later attribute of a type overwrites the earlier one, so CN=A, CN=C, O=B gives "CB". The
// result is empty when the DER does not parse or its root has no children.
std::string IssuerMatchText(const std::string& issuerDer) {
  asn1::ParseResult parsed;
  if (!asn1::ParseDerTree(issuerDer, &parsed, nullptr, nullptr) || !parsed.tree.IsSet()) return {};
  // Name ::= SEQUENCE OF SET OF SEQUENCE { type OBJECT IDENTIFIER, value ANY }
  std::string cn, ou, o;
  bool hasCn = false, hasOu = false, hasO = false;
  const asn1::AObjList* rdns = parsed.tree->Children();
  if (rdns == nullptr) return {};
  for (const asn1::AObjRef& rdn : *rdns) {
    const asn1::AObjList* attributes = rdn.IsSet() ? rdn->Children() : nullptr;
    if (attributes == nullptr) continue;
    for (const asn1::AObjRef& attribute : *attributes) {
      const asn1::AObjList* pair = attribute.IsSet() ? attribute->Children() : nullptr;
      // An attribute that is not exactly a two-child pair starting with an OID is skipped; it does
      // not fail the whole Name.
      if (pair == nullptr || pair->size() != 2 || !(*pair)[0]->IsOid()) continue;
      const std::string type = (*pair)[0]->ContentString(issuerDer, 0);
      const std::string text = (*pair)[1]->DisplayText(issuerDer);
      if (type == "2.5.4.3") {
        cn = text;
        hasCn = true;
      } else if (type == "2.5.4.11") {
        ou = text;
        hasOu = true;
      } else if (type == "2.5.4.10") {
        o = text;
        hasO = true;
      }
    }
  }
  return (hasCn ? cn : "") + (hasOu ? ou : "") + (hasO ? o : "");
}

}  // namespace krohost
