// The extensions of a certificate or a CRL read from its to-be-signed DER,
// every one of them: the modules' extension slots give the first of an
// OBJECT IDENTIFIER only, so a second copy is seen here. Only the top level
// of the to-be-signed part is walked (a CRL's entries are skipped as one
// element, however many they are).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/der_reader.h"

namespace krohost {

struct ExtensionField {
  std::string_view oid;  // OBJECT IDENTIFIER content
  bool critical = false;
  std::string_view value;  // extnValue content
};

// The context tags that hold the Extensions: tbsCertificate [3],
// tbsCertList [0].
inline constexpr uint16_t kCertificateExtensionsTag = 0xA3;
inline constexpr uint16_t kListExtensionsTag = 0xA0;

// The extensions of the whole to-be-signed encoding `tbs`, held by
// `holderTag`; none when it has no such element. False when `tbs` is no
// SEQUENCE, holds the element twice, or the Extensions are not a SEQUENCE of
// Extension { OBJECT IDENTIFIER, BOOLEAN of one octet (optional), OCTET
// STRING } and nothing else.
bool ReadExtensions(std::string_view tbs, uint16_t holderTag, std::vector<ExtensionField>* out);

// The Extension elements of an Extensions element (a SEQUENCE OF
// Extension), one after the other. Each must be an Extension { OBJECT
// IDENTIFIER (a valid one), BOOLEAN of one octet (optional), OCTET STRING }
// and nothing else: an element the reading does not know is never taken for
// "not critical". Next is false at the end and at the first element that is
// not one (then Failed() is true); an Extensions element that is no SEQUENCE
// fails at once.
class ExtensionReader {
 public:
  explicit ExtensionReader(const DerElement& extensions);
  bool Next(ExtensionField* field);
  bool Failed() const { return failed_; }

 private:
  DerReader items_;
  bool failed_;
};

// All of `extensions` (see ExtensionReader) into `out`, replacing what it
// held; false when an element is not an Extension.
bool ReadExtensionSequence(const DerElement& extensions, std::vector<ExtensionField>* out);

// The dotted text of an extension's OBJECT IDENTIFIER content, as messages
// name it; "(an OID of N octets)" for one too long to spell out (the
// dotted text of long arcs costs more than linear time) or that does not
// decode.
std::string ExtensionOidText(std::string_view oidContent);

// The first extension whose OBJECT IDENTIFIER comes a second time; nullptr
// when each comes once.
const ExtensionField* RepeatedExtension(const std::vector<ExtensionField>& list);

// The value of the extension `oidContent`, or nullptr.
const ExtensionField* FindExtension(const std::vector<ExtensionField>& list,
                                    std::string_view oidContent);

}  // namespace krohost
