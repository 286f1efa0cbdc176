// The certificate module driven through its FacetTable, as the client's
// kernel drives it: loaded by file name, identified, initialised with the
// host's records, and called only through the 57 slots at FacetBlock word
// 147. The helpers copy each result out of its malloc'd buffer and release
// the buffer with free.
// A module's KRO_E_NO_MEMORY is thrown as std::bad_alloc
// (host/module_status.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/decoder_module.h"
#include "host/host_records.h"
#include "kernel/runtime/kro_status.h"
#include "modules/x509/module/cert_facet_slots.h"

namespace krohost {

class CertReader {
 public:
  // Loads the module and calls its Init. NULL with `error` filled on failure.
  static std::unique_ptr<CertReader> Load(const std::string& modulePath, std::string* error);
  // kroX509Reader.so in the modules folder beside the program's folder (the
  // build tree's layout: host/kro-host and modules/kroX509Reader.so).
  static std::string DefaultModulePath();

  // The table word of slot S, typed by the table's description.
  template <size_t S>
  x509::CertSlotFn<S> Fn() const {
    return reinterpret_cast<x509::CertSlotFn<S>>(table_[S]);
  }
  // The table word of a slot chosen at run time, as `F`. NULL when the
  // description gives the slot another type (or no slot has that number).
  template <typename F>
  F Slot(size_t slot) const {
    if (!SlotIs<F>(slot)) return nullptr;
    return reinterpret_cast<F>(table_[slot]);
  }
  // True when the description gives slot `slot` the type `F`.
  template <typename F>
  static bool SlotIs(size_t slot) {
    bool same = false;
    x509::CertSlots::Dispatch(slot, [&same](auto s) {
      same = std::is_same_v<x509::CertSlotFn<decltype(s)::value>, F>;
    });
    return same;
  }
  Krnl::FacetTable* table() const { return table_; }
  const DecoderModule& module() const { return *module_; }

  // Input above INT32_MAX bytes is KRO_E_INVALID_ARG, as the module refuses
  // any input above its cap, without reaching the module.
  kroStatus Open(std::string_view bytes, int32_t* handle) const;
  kroStatus Decode(int32_t handle) const;
  kroStatus Close(int32_t handle) const;

  // A bytes slot (5, 7-12, 14, 18, 21, 23, 24, 29-31, 33).
  kroStatus Bytes(size_t slot, int32_t handle, std::string* out) const;
  // A text slot (17, 20).
  kroStatus Text(size_t slot, int32_t handle, std::string* out) const;
  // A std::string twin (38-46, 48-56).
  kroStatus Twin(size_t slot, int32_t handle, std::string* out) const;
  // A name list slot (13, 15, 16): {type, value} per entry; `present` false
  // where the module handed out NULL.
  struct Pair {
    std::string type;
    std::string value;
    bool hasType = false;
    bool hasValue = false;
  };
  kroStatus NameList(size_t slot, int32_t handle, std::vector<Pair>* out) const;
  kroStatus Id(int32_t handle, uint32_t* id) const;
  kroStatus Signature(int32_t handle, std::string* oid, std::string* signature) const;
  kroStatus PublicKey(int32_t handle, std::vector<std::string>* items) const;
  kroStatus BasicConstraints(int32_t handle, int32_t* isCA, int32_t* selfIssued) const;
  // Slots 26 and 27.
  kroStatus Urls(size_t slot, int32_t handle, std::vector<std::string>* out) const;
  kroStatus ExtKeyUsage(int32_t handle, int32_t* critical, std::vector<std::string>* out) const;
  kroStatus Extension(int32_t handle, const std::string& oid, std::string* der) const;

 private:
  CertReader(std::unique_ptr<DecoderModule> module) : module_(std::move(module)) {}
  std::unique_ptr<DecoderModule> module_;
  HostRecords records_;
  Krnl::FacetTable* table_ = nullptr;
};

// The status code's name ("KRO_OK", "KRO_E_INVALID_ARG", ...), or its hex.
std::string StatusName(kroStatus status);

}  // namespace krohost
