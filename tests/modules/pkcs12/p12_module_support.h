// Shared pieces of the PKCS#12 module's tests: the module loaded by the
// reference host with the counting cipher suite, fixtures, and the keys and
// certificates a decoded handle hands out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/loaded_decoder.h"
#include "modules/pkcs12/facet/p12_slots.h"
#include "tests/fakes/cipher_suite/counting_cipher_suite.h"

namespace p12test {

// The module (KRO_P12_MODULE), loaded once per test program, its FacetBlock
// pointing to the counting cipher suite.
krohost::LoadedDecoder& Module();

template <size_t S>
p12::P12SlotFn<S> Slot() {
  return Module().Slot<p12::P12SlotFn<S>>(S);
}

// tests/data/pkcs12/<name> (KRO_P12_FIXTURES).
std::string Fixture(const std::string& name);

// RFC 7292 B.1: the BMPString of an ASCII password with its 00 00 terminator.
std::string BmpPassword(const std::string& ascii);

// One key as slot 19 hands it out; an absent item is empty.
struct Key {
  std::string algorithm;
  std::string privateKeyInfo;
  std::string keyUsage;
  std::string certificate;
  std::string localKeyId;
  bool absentItemsAreNull = true;  // every empty item was {0, NULL}
};

struct Decoded {
  kroStatus load = 0;
  kroStatus decode = 0;
  kroStatus keysStatus = 0;
  kroStatus certsStatus = 0;
  std::vector<Key> keys;
  std::vector<std::string> unpaired;
};

// Loads, decodes with the password, fetches keys and unpaired certificates,
// releases every buffer and the handle.
Decoded LoadAndDecode(const std::string& bytes, const std::string& password);

// The DER of element i of the top-level SEQUENCE, or empty.
std::string Element(const std::string& der, uint32_t i);

}  // namespace p12test
