// The OCSP request module driven as the client's kernel drives it: loaded by
// file name, Init with the host's records, InitFacet on the host's own
// table (slot 3 stays the host's), then only the table's slots. A slot's
// KRO_E_NO_MEMORY is thrown as std::bad_alloc (host/module_status.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/decoder_module.h"
#include "host/host_records.h"
#include "modules/ocsp_request/request_slots.h"

namespace krohost {

class OcspRequestWriter {
 public:
  // NULL with `error` filled when the module does not load or Init fails.
  static std::unique_ptr<OcspRequestWriter> Load(const std::string& modulePath,
                                                 std::string* error);
  // kroStatusReqReader.so in the modules folder of the build tree.
  static std::string DefaultModulePath();

  template <size_t S>
  ocspreq::RequestSlotFn<S> Fn() const {
    return reinterpret_cast<ocspreq::RequestSlotFn<S>>(table_[S]);
  }
  Krnl::FacetTable* table() const { return table_; }
  HostRecords& records() { return records_; }

  // Slot 4; an empty certificate passes NULL and 0.
  kroStatus Create(const std::string& requestorCert, int32_t* handle) const;
  // Slot 5: items 2 to 5.
  kroStatus AddCertRequest(int32_t handle, const std::string& hashOid,
                           const std::string& issuerNameHash, const std::string& issuerKeyHash,
                           const std::string& serialDer) const;
  // Slot 7: items 6 to 8.
  kroStatus AddSignature(int32_t handle, const std::string& algorithmOid,
                         const std::string& signature, const std::string& signerCert) const;
  // Slots 6 and 8, the buffer copied and released.
  kroStatus TbsDer(int32_t handle, std::string* out) const;
  kroStatus Der(int32_t handle, std::string* out) const;
  kroStatus Release(int32_t handle) const;

  // Slots 5 and 7 with items of the caller's making (index = item number).
  kroStatus Add(size_t slot, int32_t handle, std::vector<ByteString>& items) const;

 private:
  OcspRequestWriter() = default;
  kroStatus TakeDer(size_t slot, int32_t handle, std::string* out) const;

  std::unique_ptr<DecoderModule> module_;
  HostRecords records_;
  Krnl::FacetTable* table_ = nullptr;
};

// A ByteString item over the bytes of `text` (not copied).
ByteString ItemOf(const std::string& text);

}  // namespace krohost
