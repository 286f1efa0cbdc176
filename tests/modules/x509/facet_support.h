// Shared pieces of the certificate module's tests: the module loaded through
// the reference host's reader, fixtures, and a generic call of any slot.
#pragma once

#include <cstdint>
#include <string>

#include "host/cert_reader.h"

namespace x509test {

// The module, loaded once per test program (KRO_X509_MODULE).
const krohost::CertReader& Module();

// The bytes of tests/data/x509/<name> (KRO_X509_FIXTURES).
std::string Fixture(const std::string& name);

// Opens and decodes; the handle, or -1 when the open failed. `decode`
// receives the decode status.
int32_t OpenDecoded(const std::string& bytes, kroStatus* decode = nullptr);

// What a slot call left behind.
struct SlotCall {
  kroStatus status = 0;
  // On failure: every C output was reset (NULL and 0) and every std::string
  // output emptied, though each held a value before the call.
  bool outputsReset = true;
  // On success: the value had bytes (a non-empty buffer, list or string).
  bool hasValue = false;
};

// Calls query slot `slot` (4 to 56) on `handle` with fresh outputs, each
// pre-set to a stale value, and releases what it hands out. Slot 4 decodes,
// 28 closes.
SlotCall CallSlot(size_t slot, int32_t handle);

}  // namespace x509test
