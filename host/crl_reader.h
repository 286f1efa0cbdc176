// The CRL module driven through its FacetTable, as the client's kernel
// drives it: loaded by file name, identified, initialised with the host's
// records, and called only through the 32 slots at FacetBlock word 286. The
// helpers copy each result out of its malloc'd buffer and release the buffer
// with free.
// A module's KRO_E_NO_MEMORY is thrown as std::bad_alloc
// (host/module_status.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/decoder_module.h"
#include "host/host_records.h"
#include "kernel/runtime/kro_status.h"
#include "modules/crl/module/crl_facet_slots.h"

namespace krohost {

class CrlReader {
 public:
  // Loads the module and calls its Init. NULL with `error` filled on failure.
  static std::unique_ptr<CrlReader> Load(const std::string& modulePath, std::string* error);
  // kroRevListReader.so in the modules folder beside the program's folder.
  static std::string DefaultModulePath();

  template <typename Fn>
  Fn Slot(size_t slot) const {
    return reinterpret_cast<Fn>(table_[slot]);
  }
  Krnl::FacetTable* table() const { return table_; }

  kroStatus Create(std::string_view bytes, int32_t* handle) const;
  kroStatus Decode(int32_t handle) const;
  kroStatus DecodeLarge(int32_t handle) const;
  kroStatus Release(int32_t handle) const;

  // A bytes slot (6, 8, 18, 22, 25, 27).
  kroStatus Bytes(size_t slot, int32_t handle, std::string* out) const;
  // A std::string slot (7, 9, 11, 19, 23, 24, 26, 29).
  kroStatus Twin(size_t slot, int32_t handle, std::string* out) const;
  // Slot 12 / 13.
  kroStatus XmlWindow(int32_t handle, uint32_t first, uint32_t last, std::string* out) const;
  kroStatus XmlWindowStr(int32_t handle, uint32_t first, uint32_t last, std::string* out) const;
  // Slot 14 / 15.
  kroStatus XmlForSerial(int32_t handle, const std::string& serial, std::string* out) const;
  kroStatus XmlForSerialStr(int32_t handle, const std::string& serial, std::string* out) const;
  // Slot 16: the six answer strings on a hit.
  kroStatus CheckSerial(int32_t handle, const std::string& issuerText, const std::string& serial,
                        std::vector<std::string>* out) const;
  // Slot 17: issuer encoding, cRLNumber value, "1" for a delta CRL.
  kroStatus NumberInfo(int32_t handle, std::vector<std::string>* out) const;
  // Slot 10: {type OID text, value} per issuer attribute.
  kroStatus IssuerList(int32_t handle, std::vector<std::pair<std::string, std::string>>* out) const;
  // Slot 20: algorithm text and signature value; `spareEmpty` tells whether
  // the spare came back as NULL and 0.
  kroStatus Signature(int32_t handle, std::string* algOid, std::string* value,
                      bool* spareEmpty) const;
  kroStatus Identity(int32_t handle, uint32_t* id) const;
  // Slot 30.
  kroStatus Extension(int32_t handle, const std::string& oid, std::string* value) const;

 private:
  explicit CrlReader(std::unique_ptr<DecoderModule> module) : module_(std::move(module)) {}
  std::unique_ptr<DecoderModule> module_;
  HostRecords records_;
  Krnl::FacetTable* table_ = nullptr;
};

// The issuer match text the module builds for a CRL (the last CN, OU and O
// values as XML-safe display text, joined), computed by the host from the
// issuer Name's encoding (slot 8).
std::string IssuerMatchText(const std::string& issuerDer);

}  // namespace krohost
