// The input record of a time-stamp request: the caller's five fields, each
// a length and a pointer (the 32-bit layout is the contract's). The builder
// reads it; the module's table hands it on from the host.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One input field: `length` bytes at `data`. Present when both are non-zero.
struct TspInputPair {
  int32_t length;
  const void* data;
};

// The caller's record; its second word points to the five pairs.
struct TimeStampReqInput {
  intptr_t reserved;
  const TspInputPair* pairs;
};

}  // extern "C"

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(TspInputPair) == 8 && offsetof(TspInputPair, data) == 4);
static_assert(offsetof(TimeStampReqInput, pairs) == 4);
#endif

namespace tsp {

// The pairs, in order.
enum TspInputField : size_t {
  kFieldHashAlgorithm = 0,  // dotted OID text, required
  kFieldHashedMessage = 1,  // the hash value, required
  kFieldPolicy = 2,         // dotted OID text
  kFieldNonce = 3,          // INTEGER content octets as they are to be written
  kFieldCertReq = 4,        // "TRUE" asks for the TSA's certificate
  kInputFields = 5,
};

}  // namespace tsp
