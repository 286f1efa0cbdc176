// The OCSP response module driven as the client's kernel drives it: loaded
// by file name, Init with the host's records, then only the 26 slots at
// FacetBlock word 450. The helpers copy each result out of its malloc'd
// buffer and release the buffer with free.
// A module's KRO_E_NO_MEMORY is thrown as std::bad_alloc
// (host/module_status.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/decoder_module.h"
#include "host/host_records.h"
#include "modules/ocsp_response/response_slots.h"

namespace krohost {

class OcspResponseReader {
 public:
  // Loads the module and calls its Init. The module reads the host's tables
  // (the CertManagerTable behind word 567) when it renders, so they may be
  // placed in records() afterwards. NULL with `error` filled on failure.
  static std::unique_ptr<OcspResponseReader> Load(const std::string& modulePath,
                                                  std::string* error);
  // kroStatusRespReader.so in the modules folder of the build tree.
  static std::string DefaultModulePath();

  template <size_t S>
  ocspresp::ResponseSlotFn<S> Fn() const {
    return reinterpret_cast<ocspresp::ResponseSlotFn<S>>(table_[S]);
  }
  Krnl::FacetTable* table() const { return table_; }
  HostRecords& records() { return records_; }
  const DecoderModule& module() const { return *module_; }

  kroStatus Create(const std::string& bytes, int32_t* handle) const;
  kroStatus Release(int32_t handle) const;
  kroStatus Status(int32_t handle, int32_t* status) const;
  kroStatus Xml(int32_t handle, std::string* out) const;
  // A bytes slot without index (8, 9, 11, 12, 14, 15, 16).
  kroStatus Bytes(size_t slot, int32_t handle, std::string* out) const;
  // A bytes slot of SingleResponse `index` (20, 21, 22, 24).
  kroStatus IndexedBytes(size_t slot, int32_t handle, int32_t index, std::string* out) const;
  kroStatus Certificates(int32_t handle, std::vector<std::string>* out) const;
  kroStatus Signature(int32_t handle, std::string* oid, std::string* signature) const;
  kroStatus ResponderId(int32_t handle, int32_t* kind, std::string* out) const;
  kroStatus Count(int32_t handle, int32_t* count) const;
  kroStatus CertId(int32_t handle, int32_t index, std::vector<std::string>* out) const;
  kroStatus CertStatus(int32_t handle, int32_t index, int32_t* status) const;
  kroStatus ReasonIndex(int32_t handle, int32_t index, int32_t* reason) const;

 private:
  OcspResponseReader() = default;
  std::unique_ptr<DecoderModule> module_;
  HostRecords records_;
  Krnl::FacetTable* table_ = nullptr;
};

}  // namespace krohost
