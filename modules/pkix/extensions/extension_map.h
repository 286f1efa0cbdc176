// The extensions of a certificate, CRL, CRL entry or OCSP response, keyed by
// dotted OID text; the entries share their nodes with the parse tree.
//
//   Extensions ::= SEQUENCE SIZE (1..MAX) OF Extension
//   Extension ::= SEQUENCE {
//     extnID      OBJECT IDENTIFIER,
//     critical    BOOLEAN DEFAULT FALSE,
//     extnValue   OCTET STRING }
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

// One extension of the map.
struct ExtensionEntry {
  ExtensionEntry();
  ~ExtensionEntry();
  ExtensionEntry(const ExtensionEntry&);
  ExtensionEntry& operator=(const ExtensionEntry&);

  // True when the extension's BOOLEAN is present and its first content byte
  // is 0xFF.
  uint8_t critical = 0;
  // The extnValue OCTET STRING node; its content is the DER of the value.
  Krnl::RefPtr<asn1::AObj> value;
};

// The certificate's extensions by dotted OID text. Keys compare as byte
// strings ("2.5.29.14" sorts before "2.5.29.2"); of several extensions with
// the same OID the first in the certificate is kept.
class ExtensionMap {
 public:
  using Entries = std::map<std::string, ExtensionEntry>;

  ExtensionMap();
  ~ExtensionMap();
  ExtensionMap(const ExtensionMap&) = delete;
  ExtensionMap& operator=(const ExtensionMap&) = delete;

  // Fills `entries` from the Extensions SEQUENCE node, whose bytes are read
  // from `input`. False when the node has no child vector. A malformed
  // Extension (no OID, no value) is skipped.
  bool DecodeExtensionMap(const Krnl::RefPtr<asn1::AObj>& extensions,
                          const Krnl::RefPtr<std::string>& input);

  // The input the entries' nodes belong to (the model's input once filled).
  Krnl::RefPtr<std::string> input;
  Entries entries;
};

// The entry stored under `oidText`, or NULL. Takes no lock.
const ExtensionEntry* FindExtension(const ExtensionMap& map, const std::string& oidText);

}  // namespace x509
