// The two tables built into the OID registry: combined signature-algorithm
// names by (signature-algorithm name, digest name), and the OIDs of XML
// Signature and XML Encryption algorithm URIs.
#pragma once

#include <cstddef>

struct SignatureNameRow {
  const char* signatureName;
  const char* digestName;
  const char* combinedName;
};

struct DsigUriRow {
  const char* uri;
  const char* oid;
};

inline constexpr size_t kSignatureNameRowCount = 31;
inline constexpr size_t kDsigUriRowCount = 19;

// In table order.
extern const SignatureNameRow kSignatureNameRows[kSignatureNameRowCount];
extern const DsigUriRow kDsigUriRows[kDsigUriRowCount];
