/*
 * Wraps the loaded OCSP-response module. Create parses response bytes into a handle, the getters
 * read parts of that response by handle (and by SingleResponse index), and Release ends the
 * handle. Each getter gives the module out-parameters, turns the module's buffer into std::string
 * values with TakeBytes, CopyBytes or TakeByteStrings, and then passes the status through
 * OutOfMemoryThrown. Bytes and IndexedBytes choose their slot at run time through
 * ResponseSlots::Dispatch, and they call only slots whose function type matches their own.
 */
#include "host/ocsp_response_reader.h"

#include "host/cert_reader.h"
#include "host/module_buffers.h"
#include "host/module_length.h"
#include "host/module_library.h"
#include "host/module_status.h"

namespace krohost {

namespace {

using namespace ocspresp;

}  // namespace

std::unique_ptr<OcspResponseReader> OcspResponseReader::Load(const std::string& modulePath,
                                                             std::string* error) {
  std::unique_ptr<OcspResponseReader> reader(new OcspResponseReader());
  // The same pattern as the request writer: records_ and table_ live in the heap object, so moving
  // the unique_ptr does not move them.
  reader->module_ = DecoderModule::LoadInitialised(modulePath, ResponseSlots::kContract, reader->records_,
                                                  &reader->table_, error);
  return reader->module_ ? std::move(reader) : nullptr;
}

std::string OcspResponseReader::DefaultModulePath() {
  return ModulePathBesideHost("kroStatusRespReader.so");
}

kroStatus OcspResponseReader::Create(const std::string& bytes, int32_t* handle) const {
  int32_t length = 0;
  // ModuleLength refuses sizes that do not fit the module's int32_t length. The module is then
  // never called, and the caller gets handle -1 with KRO_E_INVALID_ARG.
  if (!ModuleLength(bytes.size(), &length)) {
    *handle = -1;
    return KRO_E_INVALID_ARG;
  }
  return OutOfMemoryThrown(Fn<kSlotCreate>()(nullptr, handle, bytes.data(), length));
}

kroStatus OcspResponseReader::Release(int32_t handle) const {
  // Unlike the other getters, the status comes back unchanged and is not passed through
  // OutOfMemoryThrown.
  return Fn<kSlotRelease>()(handle);
}

kroStatus OcspResponseReader::Status(int32_t handle, int32_t* status) const {
  return OutOfMemoryThrown(Fn<kSlotGetStatus>()(handle, status));
}

kroStatus OcspResponseReader::Xml(int32_t handle, std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  // TakeBytes runs whatever the status is, so any buffer the slot hands back with an error is
  // still taken and freed.
  const kroStatus status = Fn<kSlotGetXml>()(handle, &text, &length);
  *out = TakeBytes(text, length);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::Bytes(size_t slot, int32_t handle, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  // The status stays KRO_E_INVALID_ARG when the slot's function type is not the plain bytes type,
  // for example an indexed slot. TakeBytes then gets nullptr and 0.
  kroStatus status = KRO_E_INVALID_ARG;
  ResponseSlots::Dispatch(slot, [&](auto s) {
    using SlotType = ResponseSlotFn<decltype(s)::value>;
    // Dispatch hands over the slot as a compile-time constant, and if constexpr drops the call for
    // every other function type. A slot of the wrong shape therefore still compiles and is simply
    // never called.
    if constexpr (std::is_same_v<SlotType, OcspRespBytesFn>) {
      status = reinterpret_cast<SlotType>(table_[s])(handle, &buffer, &length);
    }
  });
  *out = TakeBytes(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::IndexedBytes(size_t slot, int32_t handle, int32_t index,
                                           std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  kroStatus status = KRO_E_INVALID_ARG;
  ResponseSlots::Dispatch(slot, [&](auto s) {
    using SlotType = ResponseSlotFn<decltype(s)::value>;
    // The same filter for the indexed bytes type, and the SingleResponse index goes last in the
    // slot's argument list.
    if constexpr (std::is_same_v<SlotType, OcspRespIndexedBytesFn>) {
      status = reinterpret_cast<SlotType>(table_[s])(handle, &buffer, &length, index);
    }
  });
  *out = TakeBytes(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::Certificates(int32_t handle, std::vector<std::string>* out) const {
  ByteString* list = nullptr;
  int32_t count = 0;
  // The list and its count are taken even on an error, so TakeByteStrings frees whatever the slot
  // returned.
  const kroStatus status = Fn<kSlotGetCertificates>()(handle, &list, &count);
  *out = TakeByteStrings(list, count);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::Signature(int32_t handle, std::string* oid,
                                        std::string* signature) const {
  void* oidBuffer = nullptr;
  void* sigBuffer = nullptr;
  // The slot writes a third buffer, which is kept only so that it can be freed. Its contents are
  // thrown away.
  void* third = nullptr;
  int32_t oidLength = 0;
  int32_t sigLength = 0;
  int32_t thirdLength = 0;
  const kroStatus status = Fn<kSlotGetSignature>()(handle, &oidBuffer, &oidLength, &sigBuffer,
                                                   &sigLength, &third, &thirdLength);
  // All three buffers are held before either copy, so each is freed even if a CopyBytes call
  // throws. The copies are made whatever the status is.
  const HeldBuffer held[] = {HeldBuffer(oidBuffer), HeldBuffer(sigBuffer), HeldBuffer(third)};
  *oid = CopyBytes(oidBuffer, oidLength);
  *signature = CopyBytes(sigBuffer, sigLength);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::ResponderId(int32_t handle, int32_t* kind, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  // The slot writes `kind` directly into the caller's variable.
  const kroStatus status = Fn<kSlotGetResponderId>()(handle, kind, &buffer, &length);
  *out = TakeBytes(buffer, length);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::Count(int32_t handle, int32_t* count) const {
  return OutOfMemoryThrown(Fn<kSlotGetCount>()(handle, count));
}

kroStatus OcspResponseReader::CertId(int32_t handle, int32_t index,
                                     std::vector<std::string>* out) const {
  // The list starts empty, so if the slot leaves it unset, TakeByteStrings is given zero items.
  ByteStringList list{0, nullptr};
  const kroStatus status = Fn<kSlotGetCertId>()(handle, &list, index);
  *out = TakeByteStrings(list.items, list.count);
  return OutOfMemoryThrown(status);
}

kroStatus OcspResponseReader::CertStatus(int32_t handle, int32_t index, int32_t* status) const {
  // The slot takes the status out-pointer before the index, the reverse of this method's parameter
  // order.
  return OutOfMemoryThrown(Fn<kSlotGetCertStatus>()(handle, status, index));
}

kroStatus OcspResponseReader::ReasonIndex(int32_t handle, int32_t index, int32_t* reason) const {
  return OutOfMemoryThrown(Fn<kSlotGetReasonIndex>()(handle, reason, index));
}

}  // namespace krohost
