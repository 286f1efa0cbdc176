/*
 * Writes the XML view of a decoded CRL record to a stream. CrlXmlHeader first checks
 * CrlXmlWritable, then writes the signature algorithm, issuer name, times, outer algorithm,
 * signature hex and each extension; WriteExtensionBody picks each extension's body by its OID.
 * CrlXmlEntryWindow and CrlXmlSerialEntry both start with that header, then call WriteTotal, write
 * the chosen <CRLEntry> elements through CrlXmlEntry, and finish with WriteEnd. The issuing
 * distribution point value is decoded into an IssuingPointRecord by CrlDecodeIssuingPoint and
 * written by CrlXmlIssuingPoint. When the header returns false, nothing has been written to the
 * stream.
 */
#include "modules/crl/xml/crl_xml.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/pkix/extensions/crl_reason.h"
#include "modules/pkix/extensions/ext_value.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_writer.h"

namespace crl {

namespace {

// Only when both window bounds equal this value do callers get the count-only view: total -1 and
// no entries.
constexpr uint32_t kAllWindow = 0xFFFFFFFFu;

constexpr const char* kOidIssuerAltName = "2.5.29.18";
constexpr const char* kOidCrlNumber = "2.5.29.20";
constexpr const char* kOidDeltaCrlIndicator = "2.5.29.27";
constexpr const char* kOidIssuingPoint = "2.5.29.28";
constexpr const char* kOidAuthorityKeyId = "2.5.29.35";
constexpr const char* kOidFreshestCrl = "2.5.29.46";

// [0] wraps a DistributionPointName, so it is matched as a constructed tag; [1] to [5] are matched
// as primitive, implicitly tagged values.
constexpr uint16_t kTagDistributionPoint = asn1::ContextConstructed(0);
constexpr uint16_t kTagUserCerts = asn1::ContextTag(1);
constexpr uint16_t kTagCaCerts = asn1::ContextTag(2);
constexpr uint16_t kTagSomeReasons = asn1::ContextTag(3);
constexpr uint16_t kTagIndirect = asn1::ContextTag(4);
constexpr uint16_t kTagAttributeCerts = asn1::ContextTag(5);

// ReasonFlags: the nine named bits, unused .. aACompromise.
constexpr size_t kReasonBits = 9;

// The hex of the INTEGER inside an extnValue (cRLNumber, BaseCRLNumber);
// empty when it does not decode.
std::string IntegerValueHex(const std::string& extnValue) {
  unsigned char tag = 0;
  std::string text;
  // Any decode failure gives an empty text. The tag that is read back is not used here.
  if (Krnl::DerPrimitiveText(extnValue, &tag, text) != KRO_OK) return {};
  std::string hex;
  Krnl::HexEncode(text, hex);
  return hex;
}

// cRLNumber and the delta indicator become a hex item. Four OIDs are parsed again into structured
// XML. Every other extension is written as an empty element holding the NodeHex of its value node.
void WriteExtensionBody(const std::string& oid, const NodeRef& value,
                        const Krnl::RefPtr<std::string>& input, std::ostream& out) {
  x509::XmlWriter xml(out);
  // The content of extnValue is the inner DER that both the INTEGER read and the parse below work
  // on.
  const std::string extnValue = x509::ExtnValueContent(value, input);
  if (oid == kOidCrlNumber) {
    xml.Item("CRLNumber", IntegerValueHex(extnValue));
    return;
  }
  if (oid == kOidDeltaCrlIndicator) {
    xml.Item("DeltaCRL", IntegerValueHex(extnValue));
    return;
  }
  const bool reparsed = oid == kOidIssuerAltName || oid == kOidIssuingPoint ||
                        oid == kOidAuthorityKeyId || oid == kOidFreshestCrl;
  if (!reparsed) {
    xml.Empty("Value", "val", asn1::NodeHex(value, input));
    return;
  }
  // The value parsed as a temporary handle, removed again on every path.
  const x509::CkroTempParse parsed(extnValue);
  // If the value does not parse, or a decoder below fails, the Ext element keeps only its ExtOID
  // and Crit children.
  if (!parsed.ok()) return;
  if (oid == kOidIssuerAltName) {
    x509::GeneralNamesRecord names;
    if (x509::DecodeGeneralNames(names, parsed.root(), parsed.input())) {
      x509::WriteGNamesXml(names, out);
    }
  } else if (oid == kOidIssuingPoint) {
    IssuingPointRecord point;
    if (CrlDecodeIssuingPoint(point, parsed.root(), parsed.input())) CrlXmlIssuingPoint(point, out);
  } else if (oid == kOidAuthorityKeyId) {
    x509::AuthKeyIdRecord aki;
    if (x509::DecodeAuthKeyId(aki, parsed.root(), parsed.input())) x509::WriteAuthKeyIdXml(aki, out);
  } else {
    x509::DistributionPointsRecord points;
    if (x509::DecodeDistributionPoints(points, parsed.root(), parsed.input())) {
      x509::WritePointsXml(points, out);
    }
  }
}

void WriteTotal(std::ostream& out, const std::string& total) {
  // The total is passed as text so that the count-only view can write "-1". This call opens
  // <CRLEntries>, and WriteEnd closes it, so the two must always be paired.
  out << "\n<EntriesTotal val=\"" << total << "\"/>\n\n<CRLEntries>\n";
}

void WriteEnd(std::ostream& out) { out << "\n</CRLEntries>\n\n</CRL>\n\n"; }

}  // namespace

// All seven parts must be set. nextUpdate and the extension list are optional and are not checked.
bool CrlXmlWritable(const CrlRecord& record) {
  return record.input.IsSet() && record.tbsSignatureOid.IsSet() && record.issuer.IsSet() &&
         record.issuerName.input.IsSet() && record.thisUpdate.IsSet() &&
         record.signatureAlgorithmOid.IsSet() && record.signatureValue.IsSet();
}

bool CrlXmlHeader(const CrlRecord& record, std::ostream& out) {
  if (!CrlXmlWritable(record)) return false;
  const Krnl::RefPtr<std::string>& input = record.input;
  x509::XmlWriter xml(out);
  out << '\n';
  xml.Open("CRL");
  xml.Empty("SigAlg", "val", asn1::NodeContent(record.tbsSignatureOid, input));
  xml.Open("Issuer");
  x509::WriteDNameXml(record.issuerName, out);
  xml.Close("Issuer");
  xml.Empty("Time", "val", asn1::NodeContent(record.thisUpdate, input));
  if (record.nextUpdate.IsSet()) {
    xml.Empty("NextTime", "val", asn1::NodeContent(record.nextUpdate, input));
  }
  xml.Empty("ExtSigAlg", "val", asn1::NodeContent(record.signatureAlgorithmOid, input));
  xml.Empty("ExtSigDigest", "val", asn1::NodeHex(record.signatureValue, input));
  xml.Open("Exts");
  // Extensions are written in the iteration order of record.extensions.entries. Crit is "1" for
  // any nonzero critical value.
  for (const auto& [oid, entry] : record.extensions.entries) {
    xml.Open("Ext");
    xml.Empty("ExtOID", "val", oid);
    xml.Empty("Crit", "val", entry.critical != 0 ? "1" : "0");
    WriteExtensionBody(oid, entry.value, input, out);
    xml.Close("Ext");
  }
  xml.Close("Exts");
  return true;
}

void CrlXmlEntry(const SerialRange& range, std::ostream& out, const std::string& decimal,
                 const std::string& hex) {
  x509::XmlWriter xml(out);
  out << '\n';
  xml.Open("CRLEntry");
  xml.Empty("SerNumb", "val", decimal);
  xml.Empty("SerNumbHex", "val", hex);
  xml.Empty("ExpTime", "val", range.revocationTime);
  // A range that carries kNoReason gets no Reason element.
  if (range.reason != kNoReason) {
    xml.Empty("Reason", "val", x509::CrlReasonName(range.reason));
  }
  xml.Close("CRLEntry");
}

bool CrlXmlEntryWindow(const CrlRecord& record, std::ostream& out, uint32_t first, uint32_t last) {
  if (!CrlXmlHeader(record, out)) return false;
  // Any other pair is a normal window, even one whose last bound is the maximum.
  if (first == kAllWindow && last == kAllWindow) {
    WriteTotal(out, "-1");
    WriteEnd(out);
    return true;
  }
  WriteTotal(out, std::to_string(record.entryTotal));
  // Without an index, the view holds the total and an empty <CRLEntries>.
  if (record.index.IsSet()) {
    // Whole ranges before the window are skipped by their size; inside a
    // range the walk starts at the window's first position.
    const RevokedSerialIndex& index = *record.index;
    uint64_t p = 0;  // position of the range's first serial
    // Each index range covers CountAt(r)+1 consecutive serials. Example with range sizes 3, 2, 4
    // and window 4..6: the first range (positions 0..2) is skipped and p becomes 3. The second
    // range starts at i=1 and writes position 4. The third writes positions 5 and 6 (offsets 0 and
    // 1), then stops at 7. p becomes 9, which is past last, so the walk ends.
    for (size_t r = 0; r < index.Size() && p <= last; ++r) {
      // The +1 is done in 64 bits, so the largest count does not wrap the size.
      const uint64_t size = uint64_t{index.CountAt(r)} + 1;
      if (p + size - 1 < first) {
        p += size;
        continue;
      }
      const RevokedSerialIndex::Entry e = index.At(r);
      for (uint64_t i = first > p ? first - p : 0; i < size && p + i <= last; ++i) {
        const auto offset = static_cast<uint32_t>(i);
        CrlXmlEntry(e.range, out, SerialKeyToDecimal(e.key, offset),
                    SerialKeyToHex(e.key, offset));
      }
      p += size;
    }
  }
  WriteEnd(out);
  return true;
}

bool CrlXmlSerialEntry(const CrlRecord& record, std::ostream& out, const std::string& serial) {
  if (!CrlXmlHeader(record, out)) return false;
  WriteTotal(out, std::to_string(record.entryTotal));
  RevokedSerialIndex::Entry hit;
  uint32_t offset = 0;
  // A serial that is not revoked still gives the header, the total and an empty <CRLEntries>, and
  // the function still returns true.
  if (CrlFindSerial(record, serial, &hit, &offset)) {
    CrlXmlEntry(hit.range, out, SerialKeyToDecimal(hit.key, offset),
                SerialKeyToHex(hit.key, offset));
  }
  WriteEnd(out);
  return true;
}

bool CrlDecodeIssuingPoint(IssuingPointRecord& record, const NodeRef& root,
                           const Krnl::RefPtr<std::string>& input) {
  // Returns false only for an unset input or root, a primitive root, or a root without a child
  // list. Unset children and unknown tags are skipped. When a tag repeats, the later element
  // overwrites the earlier one.
  if (!input.IsSet() || !root.IsSet() || !root->IsConstructed()) return false;
  const asn1::AObjList* elements = root->Children();
  if (elements == nullptr) return false;
  // The input is kept so that CrlXmlIssuingPoint can read the content of the stored
  // onlySomeReasons node later.
  record.input = input;
  for (const NodeRef& element : *elements) {
    if (!element.IsSet()) continue;
    // [n] IMPLICIT BOOLEAN: TRUE when the first content octet is FF.
    auto flag = [&]() -> int32_t {
      const std::string content = element->ContentString(*input, 0);
      return !content.empty() && static_cast<uint8_t>(content[0]) == 0xFF ? 1 : 2;
    };
    switch (element->Tag()) {
      case kTagDistributionPoint: {
        // The record is set even when the tag has no child, in which case its name stays
        // undecoded.
        record.distributionPoint = Krnl::MakeRef<x509::DistributionPointNameRecord>();
        const NodeRef* name = element->Child(0);
        if (name != nullptr) x509::DecodeDpName(*record.distributionPoint, *name, input);
        break;
      }
      case kTagSomeReasons:
        // Only the node is kept here; its bits are decoded when the XML is written.
        record.onlySomeReasons = element;
        break;
      case kTagUserCerts:
        record.onlyContainsUserCerts = flag();
        break;
      case kTagCaCerts:
        record.onlyContainsCACerts = flag();
        break;
      case kTagIndirect:
        record.indirectCRL = flag();
        break;
      case kTagAttributeCerts:
        record.onlyContainsAttributeCerts = flag();
        break;
      default:
        break;
    }
  }
  return true;
}

void CrlXmlIssuingPoint(const IssuingPointRecord& record, std::ostream& out) {
  x509::XmlWriter xml(out);
  xml.Open("IssuingPoint");
  if (record.distributionPoint.IsSet()) x509::WriteDpNameXml(*record.distributionPoint, out);
  if (record.onlySomeReasons.IsSet()) {
    std::string bits =
        asn1::NamedBits(asn1::NodeContent(record.onlySomeReasons, record.input), kReasonBits);
    if (bits.empty()) bits.assign(kReasonBits, '0');  // no bit octet: every bit 0
    xml.TextBlock("Reasons", bits);
  }
  xml.Open("Items");
  const std::pair<int32_t, const char*> flags[] = {
      {record.onlyContainsUserCerts, "onlyContainUserCerts"},
      {record.onlyContainsCACerts, "onlyContainCACerts"},
      {record.indirectCRL, "indirectCRL"},
      {record.onlyContainsAttributeCerts, "onlyContainAttributeCerts"},
  };
  // Only flags equal to 1 are written, so a point with every flag at its default gives an empty
  // <Items>.
  for (const auto& [value, key] : flags) {
    if (value == 1) xml.Item(key, "1");
  }
  xml.Close("Items");
  xml.Close("IssuingPoint");
}

}  // namespace crl
