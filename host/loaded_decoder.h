// A decoder module loaded and initialised by the reference host, with its
// FacetTable reached by the contract's layout. The host's records (context,
// FacetBlock, the cipher suite record) live as long as this object.
#pragma once

#include <memory>
#include <string>

#include "host/cipher_suite.h"
#include "host/decoder_module.h"
#include "host/host_records.h"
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
  Krnl::FacetTable* Table() const { return table_; }
  HostRecords& Records() { return records_; }

 private:
  explicit LoadedDecoder(std::unique_ptr<DecoderModule> module) : module_(std::move(module)) {}
  std::unique_ptr<DecoderModule> module_;
  HostRecords records_;
  CipherSuiteRecord cipherSuite_;
  Krnl::FacetTable* table_ = nullptr;
};

}  // namespace krohost
