/*
 * Wraps a loaded certificate decoder module behind typed calls. Load has DecoderModule load the
 * module against the X.509 contract with this reader's host records, which fills the slot table.
 * Every other method fetches a function word from that table, calls it with a module handle,
 * copies any module-owned output into strings or vectors, and passes most statuses through
 * OutOfMemoryThrown. A handle comes from Open and is then given to Decode, the getters and Close.
 * A slot chosen at run time is checked against the slot description first, so a mismatched number
 * gives KRO_E_INVALID_ARG without calling the module.
 */
#include "host/cert_reader.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "host/module_buffers.h"
#include "host/module_length.h"
#include "host/module_status.h"
#include "kernel/export/byte_string.h"

namespace krohost {

std::unique_ptr<CertReader> CertReader::Load(const std::string& modulePath, std::string* error) {
  // The reader is built on the heap before the module exists, so records_ and table_ already have
  // fixed addresses when LoadInitialised is handed them; only the unique_ptr moves afterwards,
  // never the object.
  std::unique_ptr<CertReader> reader(new CertReader(nullptr));
  reader->module_ = DecoderModule::LoadInitialised(modulePath, Krnl::kX509Contract,
                                                  reader->records_, &reader->table_, error);
  // A null module means loading or initialisation failed: the half-built reader is dropped and
  // null returned, with `error` as LoadInitialised left it.
  return reader->module_ ? std::move(reader) : nullptr;
}

std::string CertReader::DefaultModulePath() {
  return ModulePathBesideHost("kroX509Reader.so");
}

kroStatus CertReader::Open(std::string_view bytes, int32_t* handle) const {
  int32_t length = 0;
  // *handle is set to -1 on refusal so the caller never reads a stale handle.
  if (!ModuleLength(bytes.size(), &length)) {
    *handle = -1;
    return KRO_E_INVALID_ARG;
  }
  return OutOfMemoryThrown(Fn<x509::kSlotOpen>()(bytes.data(), length, handle));
}

kroStatus CertReader::Decode(int32_t handle) const {
  return OutOfMemoryThrown(Fn<x509::kSlotDecode>()(handle));
}

kroStatus CertReader::Close(int32_t handle) const {
  // Close's status is returned as the module gives it, without OutOfMemoryThrown.
  return Fn<x509::kSlotClose>()(handle);
}

kroStatus CertReader::Bytes(size_t slot, int32_t handle, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  const auto fn = Slot<x509::CertBytesFn>(slot);
  // Cleared before the slot check so that a refused slot leaves `out` empty.
  out->clear();
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  // TakeBytes runs whatever the status, so any buffer the module set is taken over; the status is
  // acted on only afterwards.
  const kroStatus status = fn(handle, &buffer, &length);
  *out = TakeBytes(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::Text(size_t slot, int32_t handle, std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  const auto fn = Slot<x509::CertTextFn>(slot);
  out->clear();
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus status = fn(handle, &text, &length);
  *out = TakeBytes(text, length);
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::Twin(size_t slot, int32_t handle, std::string* out) const {
  // The module writes straight into `out`; it is not cleared here, so a refused slot leaves its
  // earlier contents.
  const auto fn = Slot<x509::CertStringFn>(slot);
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  return OutOfMemoryThrown(fn(handle, out));
}

kroStatus CertReader::NameList(size_t slot, int32_t handle, std::vector<Pair>* out) const {
  TextTuple* list = nullptr;
  int32_t count = 0;
  const auto fn = Slot<x509::CertNameListFn>(slot);
  out->clear();
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus status = fn(handle, &list, &count);
  for (const auto& texts : TakeTextTuples(list, count)) {
    Pair pair;
    // A tuple with a missing or null text leaves that flag false: {"CN", null} gives type "CN",
    // hasType true, hasValue false.
    if (texts.size() >= 1 && texts[0]) {
      pair.type = *texts[0];
      pair.hasType = true;
    }
    if (texts.size() >= 2 && texts[1]) {
      pair.value = *texts[1];
      pair.hasValue = true;
    }
    out->push_back(std::move(pair));
  }
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::Id(int32_t handle, uint32_t* id) const {
  int32_t value = 0;
  const kroStatus status = Fn<x509::kSlotGetId>()(handle, &value);
  *id = static_cast<uint32_t>(value);
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::Signature(int32_t handle, std::string* oid, std::string* signature) const {
  void* oidBuffer = nullptr;
  void* sigBuffer = nullptr;
  void* spare = nullptr;
  int32_t oidLength = 0;
  int32_t sigLength = 0;
  int32_t spareLength = 0;
  const kroStatus status = Fn<x509::kSlotGetSignature>()(
      handle, &oidBuffer, &oidLength, &sigBuffer, &sigLength, &spare, &spareLength);
  // The HeldBuffer objects own all three module buffers until return, including the spare one,
  // whose contents are never read; oid and signature are copied out of the buffers, not taken.
  const HeldBuffer held[] = {HeldBuffer(oidBuffer), HeldBuffer(sigBuffer), HeldBuffer(spare)};
  *oid = CopyBytes(oidBuffer, oidLength);
  *signature = CopyBytes(sigBuffer, sigLength);
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::PublicKey(int32_t handle, std::vector<std::string>* items) const {
  // Starts empty so that a call that leaves the list untouched yields an empty `items`.
  ByteStringList list{0, nullptr};
  const kroStatus status = Fn<x509::kSlotGetPublicKey>()(handle, &list);
  *items = TakeByteStrings(list.items, list.count);
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::BasicConstraints(int32_t handle, int32_t* isCA, int32_t* selfIssued) const {
  return OutOfMemoryThrown(Fn<x509::kSlotGetBasicConstraints>()(handle, isCA, selfIssued));
}

kroStatus CertReader::Urls(size_t slot, int32_t handle, std::vector<std::string>* out) const {
  ByteString* items = nullptr;
  int32_t count = 0;
  const auto fn = Slot<x509::CertUrlsFn>(slot);
  // Unlike Bytes, `out` is cleared only on a refused slot; otherwise the assignment below replaces
  // it.
  if (fn == nullptr) {
    out->clear();
    return KRO_E_INVALID_ARG;
  }
  const kroStatus status = fn(handle, &items, &count);
  *out = TakeByteStrings(items, count);
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::ExtKeyUsage(int32_t handle, int32_t* critical,
                                  std::vector<std::string>* out) const {
  TextTuple* list = nullptr;
  int32_t count = 0;
  const kroStatus status =
      Fn<x509::kSlotGetExtKeyUsage>()(handle, critical, &list, &count);
  out->clear();
  for (const auto& texts : TakeTextTuples(list, count)) {
    // A tuple without a first text still adds an empty string, so entries stay one per tuple the
    // module returned.
    out->push_back(!texts.empty() && texts[0] ? *texts[0] : std::string());
  }
  return OutOfMemoryThrown(status);
}

kroStatus CertReader::Extension(int32_t handle, const std::string& oid, std::string* der) const {
  ByteString* items = nullptr;
  int32_t count = 0;
  const kroStatus status =
      Fn<x509::kSlotGetExtension>()(handle, oid.c_str(), &items, &count);
  const std::vector<std::string> values = TakeByteStrings(items, count);
  der->clear();
  // Only the first value is kept; further values are released with the vector, and none leaves
  // `der` empty.
  if (!values.empty()) *der = values.front();
  return OutOfMemoryThrown(status);
}

std::string StatusName(kroStatus status) {
  struct Name {
    kroStatus status;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {KRO_OK, "KRO_OK"},
      {KRO_E_FAILED, "KRO_E_FAILED"},
      {KRO_E_INVALID_ARG, "KRO_E_INVALID_ARG"},
      {KRO_E_NO_MEMORY, "KRO_E_NO_MEMORY"},
      {KRO_E_DECODE, "KRO_E_DECODE"},
      {KRO_E_NOT_SUPPORTED, "KRO_E_NOT_SUPPORTED"},
      {KRO_E_NO_VALUE, "KRO_E_NO_VALUE"},
      {KRO_E_DECRYPT, "KRO_E_DECRYPT"},
      {KRO_E_NOT_INITIALISED, "KRO_E_NOT_INITIALISED"},
      {KRO_E_UNAVAILABLE, "KRO_E_UNAVAILABLE"},
      {KRO_E_TOO_LONG, "KRO_E_TOO_LONG"},
      {KRO_E_BAD_FORMAT, "KRO_E_BAD_FORMAT"},
      {KRO_E_BAD_LENGTH, "KRO_E_BAD_LENGTH"},
  };
  // Linear search over the thirteen known codes.
  for (const Name& n : kNames) {
    if (n.status == status) return n.name;
  }
  char hex[16];
  // Unknown codes print as eight hex digits, e.g. 42 gives "0x0000002A"; sixteen bytes hold "0x",
  // eight digits and the terminator.
  std::snprintf(hex, sizeof(hex), "0x%08X", status);
  return hex;
}

}  // namespace krohost
