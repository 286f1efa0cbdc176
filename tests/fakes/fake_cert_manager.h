// A stand-in for the client kernel's certificate manager: a CertManagerTable
// behind FacetBlock word 567 that counts its calls, records what it was
// given and fails on demand. Render answers with a fixed text.
//
// The table's functions take no context, so one fake is the process's
// active one: the last one installed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/host_records.h"
#include "kernel/contract/cert_manager_table.h"

namespace krotest {

class FakeCertManager {
 public:
  FakeCertManager();
  ~FakeCertManager();
  FakeCertManager(const FakeCertManager&) = delete;
  FakeCertManager& operator=(const FakeCertManager&) = delete;

  // Points FacetBlock word 567 of `records` at the fake's record and makes
  // it the active fake.
  void Install(krohost::HostRecords& records);

  // Behaviour.
  kroStatus openResult = KRO_OK;
  kroStatus renderResult = KRO_OK;
  std::string text = "<Rendered/>\n";  // what Render hands out (malloc'd copy)
  bool textNull = false;               // Render leaves the text NULL
  int32_t lengthOverride = 0;          // used as the text length when not 0

  // What happened.
  int opens = 0;
  int renders = 0;
  int closes = 0;
  std::string provider;
  std::string format;
  std::string rendered;  // the certificate DER Render was given
  Krnl::HostWord handleSeen = nullptr;

  // The handle word Open hands out.
  static Krnl::HostWord Handle() { return reinterpret_cast<Krnl::HostWord>(uintptr_t{0x4B52}); }

  std::array<Krnl::HostWord, Krnl::kCertManagerSlots> table{};
  std::array<Krnl::HostWord, 1> record{};
};

}  // namespace krotest
