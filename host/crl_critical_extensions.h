// Critical extensions of a CRL that kro-host does not process. A list that
// carries one, as a list extension or on any of its entries, must not be
// used to decide whether any certificate is revoked (RFC 5280 sections 5.2
// and 5.3). kro-host processes the list extensions authorityKeyIdentifier,
// issuingDistributionPoint, deltaCRLIndicator and cRLNumber, and the entry
// extensions reasonCode and invalidityDate; anything else marked critical
// stops the list, and so does a certificateIssuer entry extension, critical
// or not: the entries from it on are another issuer's, and the CRL module
// does not read it.
#pragma once

#include <string>
#include <string_view>

namespace krohost {

// Empty when the tbsCertList encoding `tbs` carries no critical extension
// that kro-host does not process and every entry's serial is a DER INTEGER
// (the shortest form of its number); otherwise why the list cannot answer,
// as a sentence that follows "cannot answer for ...: ", naming the first
// such extension found ("it carries the critical CRL extension 1.2.3, which
// kro-host does not process", or the same for an entry extension, with the
// entry's position and serial) or the first entry whose serial is not a DER
// INTEGER, or saying that its extensions cannot be read. Each Extension is
// read strictly as SEQUENCE { OBJECT IDENTIFIER, BOOLEAN DEFAULT FALSE of
// one octet, OCTET STRING }: any other element there makes the extensions
// unreadable, never "not critical". One pass; nothing is read outside `tbs`.
std::string UnprocessedCriticalExtension(std::string_view tbs);

// The tbsCertList encoding inside the DER CertificateList that starts
// `input` (its first element and that element's first child, both
// SEQUENCEs); false when `input` does not start so (PEM text, say).
bool TbsOfCertificateList(std::string_view input, std::string_view* tbs);

}  // namespace krohost
