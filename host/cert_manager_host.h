// The host's certificate manager as the OCSP response module reaches it: a
// CertManagerTable behind FacetBlock word 567 whose Render is the
// <Certificate> XML of the certificate module (kroX509Reader.so).
//
// The table's functions take no context of their own, so one manager is
// the process's active one: the last one installed.
#pragma once

#include <array>

#include "host/cert_reader.h"
#include "host/host_records.h"
#include "kernel/contract/cert_manager_table.h"

namespace krohost {

class CertManagerHost {
 public:
  // `reader` stays owned by the caller and must outlive the manager.
  explicit CertManagerHost(const CertReader& reader);
  ~CertManagerHost();
  CertManagerHost(const CertManagerHost&) = delete;
  CertManagerHost& operator=(const CertManagerHost&) = delete;

  // Points FacetBlock word 567 of `records` at this manager and makes it the
  // active one.
  void Install(HostRecords& records);

 private:
  friend struct CertManagerCalls;
  const CertReader& reader_;
  std::array<Krnl::HostWord, Krnl::kCertManagerSlots> table_{};
  std::array<Krnl::HostWord, 1> record_{};
};

}  // namespace krohost
