// The parts of a tbsCertList encoding that kro-host reads itself:
//   TBSCertList ::= SEQUENCE { version INTEGER OPTIONAL, signature, issuer,
//     thisUpdate Time, nextUpdate Time OPTIONAL,
//     revokedCertificates SEQUENCE OF ... OPTIONAL, crlExtensions [0] OPTIONAL }
// Each element is checked for its tag, and nothing may follow the last.
#pragma once

#include <string_view>

#include "host/der_reader.h"

namespace krohost {

struct TbsCertListParts {
  bool hasNextUpdate = false;
  DerElement nextUpdate;  // a UTCTime or GeneralizedTime
  bool hasEntries = false;
  DerElement entries;  // revokedCertificates
  bool hasExtensions = false;
  DerElement extensions;  // the [0] element around the Extensions
};

// A Time: UTCTime or GeneralizedTime.
bool IsDerTime(const DerElement& element);

// The parts of the whole encoding `tbs`; false when it is not a tbsCertList
// laid out as above. Entries are not walked: a list of any length costs the
// same.
bool ReadTbsCertList(std::string_view tbs, TbsCertListParts* parts);

}  // namespace krohost
