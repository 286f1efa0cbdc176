// The decoded CRL: shared references to the nodes of its parse tree, the
// issuer's decoded name and match text, its extensions, and the index of its
// revoked serial numbers.
//
//   CertificateList ::= SEQUENCE {
//     tbsCertList          TBSCertList,
//     signatureAlgorithm   AlgorithmIdentifier,
//     signatureValue       BIT STRING }
//   TBSCertList ::= SEQUENCE {
//     version              Version OPTIONAL,  -- if present, MUST be v2
//     signature            AlgorithmIdentifier,
//     issuer               Name,
//     thisUpdate           Time,
//     nextUpdate           Time OPTIONAL,
//     revokedCertificates  SEQUENCE OF SEQUENCE {
//       userCertificate      CertificateSerialNumber,
//       revocationDate       Time,
//       crlEntryExtensions   Extensions OPTIONAL } OPTIONAL,
//     crlExtensions        [0] EXPLICIT Extensions OPTIONAL }
//
// A record is made by every decode, filled by CrlDecodeDriver and given its
// index once by CrlBuildSerialIndex, after a complete parse only. Nothing
// changes it afterwards: queries only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/core/ref_ptr.h"
#include "modules/crl/index/revoked_serial_index.h"
#include "modules/pkix/extensions/extension_map.h"
#include "modules/pkix/names/name_records.h"

namespace asn1 {
class AObj;
}
namespace Krnl {
struct RegistryEntry;
}

namespace crl {

using NodeRef = Krnl::RefPtr<asn1::AObj>;

struct CrlRecord {
  CrlRecord();
  ~CrlRecord();
  CrlRecord(const CrlRecord&) = delete;
  CrlRecord& operator=(const CrlRecord&) = delete;

  // Created empty with the record; refers to `input`'s bytes once decoded.
  Krnl::RefPtr<RevokedSerialIndex> index;
  Krnl::RefPtr<std::string> input;         // the loaded DER, shared with the entry
  NodeRef tbsCertList;
  NodeRef version;                // unset when absent
  NodeRef tbsSignature;           // AlgorithmIdentifier inside tbsCertList
  NodeRef tbsSignatureOid;        // its OBJECT IDENTIFIER
  NodeRef issuer;                 // issuer Name
  x509::NameRecord issuerName;    // decoded from `issuer`
  std::string issuerText;         // CrlIssuerText of the issuer
  NodeRef thisUpdate;             // UTCTime
  NodeRef nextUpdate;             // UTCTime; unset when absent or of another type
  NodeRef revokedCertificates;    // unset when absent
  x509::ExtensionMap extensions;  // crlExtensions by dotted OID
  NodeRef signatureAlgorithm;     // outer AlgorithmIdentifier
  NodeRef signatureAlgorithmOid;  // its OBJECT IDENTIFIER
  NodeRef signatureValue;         // BIT STRING
  NodeRef spare;                  // never set; slots 20 and 21 hand it out empty
  uint32_t entryTotal = 0;        // distinct serials the index covers
  // True once CrlBuildSerialIndex ran: the index answers for the whole list.
  // A limited or failed decode has no complete index, and a revocation check
  // on it must not read as "not revoked".
  bool indexComplete = false;
};

// A new record: every node unset, an empty index, entryTotal 0.
Krnl::RefPtr<CrlRecord> CrlRecordCreate();

// Fills the record from the entry's parse tree. False at the first structure
// error; the fields set before it stay set.
bool CrlDecodeDriver(CrlRecord& record, const NodeRef& tree, const Krnl::RegistryEntry* entry);

// The issuer match text: display texts of the last CN, the last OU and the
// last O of the name (each only when present), joined without separator.
void CrlIssuerText(const x509::NameRecord& name, const Krnl::RefPtr<std::string>& input,
                   std::string& out);

// The CRLReason code of one revoked entry, kNoReason when it has none.
uint8_t CrlEntryReasonCode(const std::string& input, const asn1::AObj& entry);

// Builds the index from revokedCertificates, sets entryTotal and
// indexComplete, then releases the entries' nodes (the index holds all that
// later steps need). A list left undecoded by the plain decode's parse is
// read from its bytes (revoked_list_bytes.h); false when those bytes need the
// whole tree, and the record is then to be discarded.
bool CrlBuildSerialIndex(CrlRecord& record);

// The range that holds `serial` (content octets) when `issuerText` equals the
// record's issuer text byte for byte: *at := the range's position in the
// index, *offset := the serial's position in it. False otherwise; a miss
// writes nothing but those two.
bool CrlLookupSerial(const CrlRecord& record, std::string_view issuerText,
                     std::string_view serial, size_t* at, uint32_t* offset);
// Upper-case hex of the serial's octets into `out` (its buffer reused).
void CrlSerialHex(std::string_view serial, std::string& out);
// The same without the issuer text (the XML's serial entry).
bool CrlFindSerial(const CrlRecord& record, std::string_view serial,
                   RevokedSerialIndex::Entry* hit, uint32_t* offset);

// The extnValue content (the DER of the value) and critical flag of the
// extension `oidText`; false when absent.
bool CrlExtensionValue(const CrlRecord& record, std::string& value, bool& critical,
                       const std::string& oidText);
// Whether a deltaCRLIndicator is present; `number` := the cRLNumber extnValue
// content when there is one, else unchanged.
bool CrlNumberInfo(const CrlRecord& record, std::string& number);
// The keyIdentifier octets of the authorityKeyIdentifier; empty when any
// part is missing.
std::string CrlAuthorityKeyId(const CrlRecord& record);
// The issuer's attribute pairs.
void CrlIssuerNameList(const CrlRecord& record, std::vector<x509::AttrPair>& list);
// StringId32 of the record's input bytes.
uint32_t CrlIdentityHash(const CrlRecord& record);

}  // namespace crl
