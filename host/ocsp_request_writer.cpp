/*
 * Wraps a loaded OCSP-request module so that a request is built by handle. Load fills table_, and
 * each method reaches one slot through Fn<S>, which casts table_[S] to that slot's function type.
 * Create gives a handle. AddCertRequest and AddSignature pack strings into an item vector indexed
 * by item number and pass it to the module. TbsDer and Der copy the encoded bytes out, and Release
 * ends the handle. Items point into the callers' strings, so those strings must stay alive and
 * unchanged until the slot call returns.
 */
#include "host/ocsp_request_writer.h"

#include "host/cert_reader.h"
#include "host/module_buffers.h"
#include "host/module_library.h"
#include "host/module_status.h"

namespace krohost {

std::unique_ptr<OcspRequestWriter> OcspRequestWriter::Load(const std::string& modulePath,
                                                           std::string* error) {
  std::unique_ptr<OcspRequestWriter> writer(new OcspRequestWriter());
  // records_ and table_ are members of the heap object that `writer` owns, so their addresses stay
  // the same when the unique_ptr is moved out below.
  writer->module_ = DecoderModule::LoadInitialised(modulePath, ocspreq::RequestSlots::kContract, writer->records_,
                                                  &writer->table_, error);
  // A null module_ means loading or Init failed, and the half-built writer is destroyed when
  // `writer` goes out of scope.
  return writer->module_ ? std::move(writer) : nullptr;
}

std::string OcspRequestWriter::DefaultModulePath() {
  return ModulePathBesideHost("kroStatusReqReader.so");
}

ByteString ItemOf(const std::string& text) {
  // Nothing is copied: the item points at text's own buffer, and the const_cast only fits
  // ByteString's pointer type. The item is valid only while `text` lives, and the size is narrowed
  // to int32_t.
  return ByteString{static_cast<int32_t>(text.size()),
                    reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()))};
}

kroStatus OcspRequestWriter::Create(const std::string& requestorCert, int32_t* handle) const {
  // The handle is written by the module, and the slot's status is passed through
  // OutOfMemoryThrown.
  return OutOfMemoryThrown(
      Fn<ocspreq::kSlotCreate>()(requestorCert.empty() ? nullptr : requestorCert.data(),
                                 static_cast<int32_t>(requestorCert.size()), handle));
}

kroStatus OcspRequestWriter::Add(size_t slot, int32_t handle,
                                 std::vector<ByteString>& items) const {
  // Pads the vector with empty {0, nullptr} items so that it holds at least kItemCount entries,
  // and every index the slot may read exists. A longer vector is kept as it is, extra items
  // included.
  items.resize(std::max<size_t>(items.size(), ocspreq::kItemCount), ByteString{0, nullptr});
  // The pointer from items.data() stays valid because nothing resizes `items` after this line.
  OcspRequestInput input{static_cast<int32_t>(items.size()), items.data()};
  // Any slot other than kSlotAddCertRequest goes to the AddSignature slot, whatever its number.
  if (slot == ocspreq::kSlotAddCertRequest) {
    return OutOfMemoryThrown(Fn<ocspreq::kSlotAddCertRequest>()(handle, &input));
  }
  return OutOfMemoryThrown(Fn<ocspreq::kSlotAddSignature>()(handle, &input));
}

kroStatus OcspRequestWriter::AddCertRequest(int32_t handle, const std::string& hashOid,
                                            const std::string& issuerNameHash,
                                            const std::string& issuerKeyHash,
                                            const std::string& serialDer) const {
  // Indices not set below stay {0, nullptr}, so the module receives them as empty items.
  std::vector<ByteString> items(ocspreq::kItemCount, ByteString{0, nullptr});
  items[ocspreq::kItemHashAlgorithm] = ItemOf(hashOid);
  items[ocspreq::kItemIssuerNameHash] = ItemOf(issuerNameHash);
  items[ocspreq::kItemIssuerKeyHash] = ItemOf(issuerKeyHash);
  items[ocspreq::kItemSerialNumber] = ItemOf(serialDer);
  return Add(ocspreq::kSlotAddCertRequest, handle, items);
}

kroStatus OcspRequestWriter::AddSignature(int32_t handle, const std::string& algorithmOid,
                                          const std::string& signature,
                                          const std::string& signerCert) const {
  // As in AddCertRequest, the unset items stay empty, and only the three signature items are
  // filled.
  std::vector<ByteString> items(ocspreq::kItemCount, ByteString{0, nullptr});
  items[ocspreq::kItemSignatureAlgorithm] = ItemOf(algorithmOid);
  items[ocspreq::kItemSignatureValue] = ItemOf(signature);
  items[ocspreq::kItemSignerCertificate] = ItemOf(signerCert);
  return Add(ocspreq::kSlotAddSignature, handle, items);
}

kroStatus OcspRequestWriter::TakeDer(size_t slot, int32_t handle, std::string* out) const {
  void* bytes = nullptr;
  int32_t length = 0;
  // Any slot other than kSlotGetTbsDer calls the GetDer slot.
  const kroStatus status = slot == ocspreq::kSlotGetTbsDer
                               ? Fn<ocspreq::kSlotGetTbsDer>()(handle, &bytes, &length)
                               : Fn<ocspreq::kSlotGetDer>()(handle, &bytes, &length);
  // `bytes` is held before the copy, so it is released when the scope ends, whether the status is
  // an error or CopyBytes throws.
  const HeldBuffer held(bytes);
  *out = status == KRO_OK ? CopyBytes(bytes, length) : std::string();
  // The status is returned only after *out is set, so on an error the caller gets an empty string
  // together with the status.
  return OutOfMemoryThrown(status);
}

kroStatus OcspRequestWriter::TbsDer(int32_t handle, std::string* out) const {
  return TakeDer(ocspreq::kSlotGetTbsDer, handle, out);
}

kroStatus OcspRequestWriter::Der(int32_t handle, std::string* out) const {
  return TakeDer(ocspreq::kSlotGetDer, handle, out);
}

kroStatus OcspRequestWriter::Release(int32_t handle) const {
  return OutOfMemoryThrown(Fn<ocspreq::kSlotRelease>()(handle));
}

}  // namespace krohost
