// Krnl::CkroDecRespTSPRequest: the schema of one time-stamp request handle,
// holding the TimeStampReq tree that BuildTimeStampReq makes.
#pragma once

#include <ostream>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/registry/abstr_schema.h"
#include "kernel/runtime/kro_status.h"
#include "modules/tsp_request/timestamp_req_input.h"

namespace Krnl {

class CkroDecRespTSPRequest final : public CkroAbstrSchema {
 public:
  // Nothing to decode: a request is built, never read.
  bool Decode(RegistryEntry*) override { return true; }
  void WriteXml(std::ostream&, void*) override {}

  // Builds the request from the caller's fields (their validity checked by
  // the caller, see tsp::CheckInput). Nothing is built for a null input, a
  // missing hash algorithm or hash, or an OID text that is not canonical;
  // false then.
  //
  //   TimeStampReq ::= SEQUENCE {
  //     version         INTEGER { v1(1) },
  //     messageImprint  MessageImprint,
  //     reqPolicy       TSAPolicyId OPTIONAL,
  //     nonce           INTEGER OPTIONAL,
  //     certReq         BOOLEAN DEFAULT FALSE,
  //     extensions  [0] IMPLICIT Extensions OPTIONAL }
  //   MessageImprint ::= SEQUENCE {
  //     hashAlgorithm   AlgorithmIdentifier,   -- parameters NULL
  //     hashedMessage   OCTET STRING }
  bool BuildTimeStampReq(const TimeStampReqInput* input);

  // The tree's DER; empty when no request was built.
  std::string WriteDer() const;

 private:
  asn1::AObjRef root_;
};

}  // namespace Krnl

namespace tsp {

// KRO_E_INVALID_ARG when a pair has a negative length, or a null pointer
// with a length above 0; KRO_OK otherwise (also for a null input).
kroStatus CheckInput(const TimeStampReqInput* input);

}  // namespace tsp
