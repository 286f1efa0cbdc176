#include "host/crl_reader.h"

#include <cstdlib>

#include "host/cert_reader.h"
#include "kernel/asn1/aobj.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/export/byte_string.h"

namespace krohost {

namespace {

std::string TakeBuffer(void* buffer, int32_t length) {
  std::string out;
  if (buffer != nullptr) {
    out.assign(static_cast<const char*>(buffer), static_cast<size_t>(length));
    std::free(buffer);
  }
  return out;
}

std::vector<std::string> TakeList(ByteStringList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.count; ++i) {
    ByteString& item = list.items[i];
    out.push_back(TakeBuffer(item.bytes, item.length));
  }
  std::free(list.items);
  list = ByteStringList{0, nullptr};
  return out;
}

}  // namespace

std::unique_ptr<CrlReader> CrlReader::Load(const std::string& modulePath, std::string* error) {
  const Krnl::DecoderContract& layout = Krnl::kCrlContract;
  auto module = DecoderModule::Load(modulePath, layout.prefix, error);
  if (!module) return nullptr;
  std::unique_ptr<CrlReader> reader(new CrlReader(std::move(module)));
  const kroStatus status = reader->module_->Init(reader->records_, layout);
  if (status != KRO_OK) {
    if (error != nullptr) *error = "Init of " + modulePath + " returned " + StatusName(status);
    return nullptr;
  }
  reader->table_ = DecoderModule::Table(reader->records_, layout);
  return reader;
}

std::string CrlReader::DefaultModulePath() {
  return ModulePathBesideHost("kroRevListReader.so");
}

kroStatus CrlReader::Create(const std::string& bytes, int32_t* handle) const {
  return Slot<crl::CrlCreateFn>(crl::kSlotCreate)(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                  handle);
}
kroStatus CrlReader::Decode(int32_t handle) const {
  return Slot<crl::CrlHandleFn>(crl::kSlotDecode)(handle);
}
kroStatus CrlReader::DecodeLarge(int32_t handle) const {
  return Slot<crl::CrlHandleFn>(crl::kSlotDecodeLarge)(handle);
}
kroStatus CrlReader::Release(int32_t handle) const {
  return Slot<crl::CrlHandleFn>(crl::kSlotRelease)(handle);
}

kroStatus CrlReader::Bytes(size_t slot, int32_t handle, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  const kroStatus status = Slot<crl::CrlBytesFn>(slot)(handle, &buffer, &length);
  *out = TakeBuffer(buffer, length);
  return status;
}

kroStatus CrlReader::Twin(size_t slot, int32_t handle, std::string* out) const {
  return Slot<crl::CrlStringFn>(slot)(handle, out);
}

kroStatus CrlReader::XmlWindow(int32_t handle, uint32_t first, uint32_t last,
                               std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  const kroStatus status =
      Slot<crl::CrlXmlWindowFn>(crl::kSlotGetXmlWindow)(handle, &text, &length, first, last);
  *out = TakeBuffer(text, length);
  return status;
}

kroStatus CrlReader::XmlWindowStr(int32_t handle, uint32_t first, uint32_t last,
                                  std::string* out) const {
  return Slot<crl::CrlXmlWindowStrFn>(crl::kSlotGetXmlWindowStr)(handle, out, first, last);
}

kroStatus CrlReader::XmlForSerial(int32_t handle, const std::string& serial,
                                  std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  const kroStatus status = Slot<crl::CrlXmlSerialFn>(crl::kSlotGetXmlForSerial)(
      handle, &text, &length, serial.data(), static_cast<int32_t>(serial.size()));
  *out = TakeBuffer(text, length);
  return status;
}

kroStatus CrlReader::XmlForSerialStr(int32_t handle, const std::string& serial,
                                     std::string* out) const {
  return Slot<crl::CrlXmlSerialStrFn>(crl::kSlotGetXmlForSerialStr)(
      handle, out, serial.data(), static_cast<int32_t>(serial.size()));
}

kroStatus CrlReader::CheckSerial(int32_t handle, const std::string& issuerText,
                                 const std::string& serial, std::vector<std::string>* out) const {
  ByteStringList list{0, nullptr};
  const kroStatus status = Slot<crl::CrlCheckSerialFn>(crl::kSlotCheckSerial)(
      handle, issuerText.data(), static_cast<int32_t>(issuerText.size()), serial.data(),
      static_cast<int32_t>(serial.size()), &list);
  *out = TakeList(list);
  return status;
}

kroStatus CrlReader::NumberInfo(int32_t handle, std::vector<std::string>* out) const {
  ByteStringList list{0, nullptr};
  const kroStatus status = Slot<crl::CrlNumberInfoFn>(crl::kSlotGetNumberInfo)(handle, &list);
  *out = TakeList(list);
  return status;
}

kroStatus CrlReader::IssuerList(int32_t handle,
                                std::vector<std::pair<std::string, std::string>>* out) const {
  TextTuple* list = nullptr;
  int32_t count = 0;
  const kroStatus status = Slot<crl::CrlNameListFn>(crl::kSlotGetIssuerList)(handle, &list, &count);
  out->clear();
  if (list == nullptr) return status;
  for (int32_t i = 0; i < count; ++i) {
    std::pair<std::string, std::string> pair;
    TextTuple& tuple = list[i];
    if (tuple.count > 0 && tuple.strings[0] != nullptr) pair.first = tuple.strings[0];
    if (tuple.count > 1 && tuple.strings[1] != nullptr) pair.second = tuple.strings[1];
    for (int32_t k = 0; k < tuple.count; ++k) std::free(tuple.strings[k]);
    std::free(tuple.strings);
    out->push_back(std::move(pair));
  }
  std::free(list);
  return status;
}

kroStatus CrlReader::Signature(int32_t handle, std::string* algOid, std::string* value,
                               bool* spareEmpty) const {
  void* oid = nullptr;
  void* sig = nullptr;
  void* spare = reinterpret_cast<void*>(1);
  int32_t oidLength = 0;
  int32_t sigLength = 0;
  int32_t spareLength = -1;
  const kroStatus status = Slot<crl::CrlSignatureFn>(crl::kSlotGetSignature)(
      handle, &oid, &oidLength, &sig, &sigLength, &spare, &spareLength);
  *algOid = TakeBuffer(oid, oidLength);
  *value = TakeBuffer(sig, sigLength);
  *spareEmpty = spare == nullptr && spareLength == 0;
  if (spare != nullptr && spare != reinterpret_cast<void*>(1)) std::free(spare);
  return status;
}

kroStatus CrlReader::Identity(int32_t handle, uint32_t* id) const {
  return Slot<crl::CrlIdentityFn>(crl::kSlotGetIdentity)(handle, id);
}

kroStatus CrlReader::Extension(int32_t handle, const std::string& oid, std::string* value) const {
  ByteString* items = nullptr;
  int32_t count = 0;
  const kroStatus status =
      Slot<crl::CrlExtensionFn>(crl::kSlotGetExtension)(handle, oid.c_str(), &items, &count);
  value->clear();
  if (items != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      std::string item = TakeBuffer(items[i].bytes, items[i].length);
      if (i == 0) *value = std::move(item);
    }
    std::free(items);
  }
  return status;
}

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
