// The <CRL> XML view of a decoded CRL: a header (signature algorithm,
// issuer, times, extensions), the number of revoked serials and a window of
// <CRLEntry> elements, or the entry of one serial.
//
// Elements are written one per line (line feed 0x0A), without declaration or
// indentation. Every value taken from the CRL is escaped once; the name
// blocks escape their own values.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "kernel/core/ref_ptr.h"
#include "modules/crl/model/crl_record.h"
#include "modules/pkix/extensions/name_ext.h"

namespace crl {

//   IssuingDistributionPoint ::= SEQUENCE {
//     distributionPoint          [0] DistributionPointName OPTIONAL,
//     onlyContainsUserCerts      [1] BOOLEAN DEFAULT FALSE,
//     onlyContainsCACerts        [2] BOOLEAN DEFAULT FALSE,
//     onlySomeReasons            [3] ReasonFlags OPTIONAL,
//     indirectCRL                [4] BOOLEAN DEFAULT FALSE,
//     onlyContainsAttributeCerts [5] BOOLEAN DEFAULT FALSE }
struct IssuingPointRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<x509::DistributionPointNameRecord> distributionPoint;  // unset when absent
  NodeRef onlySomeReasons;                                             // the [3] node
  // 1 when TRUE, 2 when absent or FALSE.
  int32_t onlyContainsUserCerts = 2;
  int32_t onlyContainsCACerts = 2;
  int32_t indirectCRL = 2;
  int32_t onlyContainsAttributeCerts = 2;
};

// Whether the record has what the header needs (signature algorithm, issuer,
// thisUpdate, outer algorithm, signature value). A record of a failed decode
// without them gets no text at all.
bool CrlXmlWritable(const CrlRecord& record);

// The header; nothing when the record is not writable (false).
bool CrlXmlHeader(const CrlRecord& record, std::ostream& out);
// Header, total and the entries at positions first .. last (inclusive, key
// order). first = last = 0xFFFFFFFF writes the total -1 and no entry.
bool CrlXmlEntryWindow(const CrlRecord& record, std::ostream& out, uint32_t first, uint32_t last);
// Header, total and the entry of one serial (content octets) when revoked.
bool CrlXmlSerialEntry(const CrlRecord& record, std::ostream& out, const std::string& serial);
// One <CRLEntry>.
void CrlXmlEntry(const SerialRange& range, std::ostream& out, const std::string& decimal,
                 const std::string& hex);

bool CrlDecodeIssuingPoint(IssuingPointRecord& record, const NodeRef& root,
                           const Krnl::RefPtr<std::string>& input);
void CrlXmlIssuingPoint(const IssuingPointRecord& record, std::ostream& out);

}  // namespace crl
