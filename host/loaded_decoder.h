// A decoder module loaded and initialised by the reference host, with its
// FacetTable reached by the contract's layout. The host's records (context,
// FacetBlock, the cipher suite record) live as long as this object. The
// module's KRO_E_NO_MEMORY, from Init or from a slot called through Call, is
// thrown as std::bad_alloc.
#pragma once

#include <memory>
#include <string>

#include "host/cipher_suite.h"
#include "host/decoder_module.h"
#include "host/host_records.h"
#include "host/module_status.h"
#include "kernel/contract/decoder_contract.h"

namespace krohost {

class LoadedDecoder {
 public:
  // Loads the module, installs the host's cipher suite in the FacetBlock
  // (or `cipherRecord` when given: a host record whose word 0 points to a
  // CipherSuiteTable) and calls Init. NULL with `error` filled on failure.
  static std::unique_ptr<LoadedDecoder> Load(const Krnl::DecoderContract& layout,
                                             const std::string& path, std::string* error,
                                             Krnl::HostWord* cipherRecord = nullptr);

  // modules/<name>.so beside the host's own folder.
  static std::string DefaultModulePath(const Krnl::DecoderContract& layout);

  template <typename Fn>
  Fn Slot(size_t slot) const {
    return reinterpret_cast<Fn>(table_[slot]);
  }
  // Calls slot `slot` as `Fn` and returns its status; KRO_E_NO_MEMORY is
  // thrown as std::bad_alloc (host/module_status.h), never returned.
  template <typename Fn, typename... Args>
  kroStatus Call(size_t slot, Args... args) const {
    return OutOfMemoryThrown(Slot<Fn>(slot)(args...));
  }
  Krnl::FacetTable* Table() const { return table_; }
  HostRecords& Records() { return records_; }

 private:
  explicit LoadedDecoder(std::unique_ptr<DecoderModule> module) : module_(std::move(module)) {}
  std::unique_ptr<DecoderModule> module_;
  HostRecords records_;
  CipherSuiteRecord cipherSuite_;
  Krnl::FacetTable* table_ = nullptr;
};

// A handle a decoder module handed out, released through the module's
// release slot (kroStatus (int32_t)) however the scope is left, a thrown
// failure included.
class HeldHandle {
 public:
  HeldHandle(const LoadedDecoder& module, size_t releaseSlot, int32_t handle)
      : module_(module), releaseSlot_(releaseSlot), handle_(handle) {}
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;
  ~HeldHandle() { module_.Slot<kroStatus (*)(int32_t)>(releaseSlot_)(handle_); }
  int32_t get() const { return handle_; }

 private:
  const LoadedDecoder& module_;
  const size_t releaseSlot_;
  const int32_t handle_;
};

}  // namespace krohost
