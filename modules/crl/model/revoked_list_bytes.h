// The revoked list of a large CRL read from its bytes instead of from parse
// tree nodes.
//
// A million-entry list is several million nodes; the index needs none of
// them once it is built (the entries' nodes are released right after). So
// the plain decode parses a large list's header with the parser's own limits
// leaving exactly the revokedCertificates element undecoded, and the index
// reads that element's bytes here, with the parser's rules: whatever the
// parser would refuse, and whatever this reader does not handle (indefinite
// lengths, two-byte tags, an OID where a reason value belongs), makes the
// reader give up, and the caller decodes the whole tree instead. Both ways
// give the same index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "modules/crl/index/revoked_serial_index.h"

namespace crl {

// True when the revokedCertificates element of the CertificateList in `der`
// is of definite length and larger than every other element at its depth
// (the children of the CertificateList's elements); *lengthLimit := the
// largest of those others (at least 1). A parse with depth limit 2 and this
// length limit then leaves exactly the revoked list undecoded.
bool PlanRevokedListSkip(const std::string& der, unsigned* lengthLimit);

// Adds every entry of the revokedCertificates element whose encoding starts
// at `offset` in `der` to the index, as the node walk would. False when the
// bytes are not a list the parser would accept or this reader handles; the
// index is then incomplete and must be discarded.
bool AddRevokedListBytes(const std::string& der, uint64_t offset, RevokedSerialIndex& index);

}  // namespace crl
