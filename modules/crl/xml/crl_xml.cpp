#include "modules/crl/xml/crl_xml.h"

#include "kernel/asn1/aobj.h"
#include "kernel/input/text_codecs.h"
#include "modules/crl/model/crl_reason.h"
#include "modules/x509/extensions/ext_value.h"
#include "modules/x509/extensions/key_ext.h"
#include "modules/x509/model/temp_parse.h"
#include "modules/x509/names/name_xml.h"
#include "modules/x509/names/names.h"
#include "modules/x509/names/xml_text.h"

namespace crl {

namespace {

constexpr uint32_t kAllWindow = 0xFFFFFFFFu;

constexpr const char* kOidIssuerAltName = "2.5.29.18";
constexpr const char* kOidCrlNumber = "2.5.29.20";
constexpr const char* kOidDeltaCrlIndicator = "2.5.29.27";
constexpr const char* kOidIssuingPoint = "2.5.29.28";
constexpr const char* kOidAuthorityKeyId = "2.5.29.35";
constexpr const char* kOidFreshestCrl = "2.5.29.46";

constexpr uint16_t kTagDistributionPoint = 0xA0;
constexpr uint16_t kTagUserCerts = 0x81;
constexpr uint16_t kTagCaCerts = 0x82;
constexpr uint16_t kTagSomeReasons = 0x83;
constexpr uint16_t kTagIndirect = 0x84;
constexpr uint16_t kTagAttributeCerts = 0x85;

std::string Content(const NodeRef& node, const std::string& input) {
  return node.IsSet() ? node->ContentString(input, 0) : std::string();
}

// <NAME val="VALUE"/> with the value escaped.
void ValueLine(std::ostream& out, const char* name, const std::string& value) {
  out << '<' << name << " val=\"" << x509::XmlEscapeText(value) << "\"/>\n";
}

void ItemLine(std::ostream& out, const char* key, const std::string& value) {
  out << "<Item key=\"" << key << "\" val=\"" << x509::XmlEscapeText(value) << "\"/>\n";
}

// The hex of the INTEGER inside an extnValue (cRLNumber, BaseCRLNumber);
// empty when it does not decode.
std::string IntegerValueHex(const std::string& extnValue) {
  unsigned char tag = 0;
  std::string text;
  if (Krnl::DerPrimitiveText(extnValue, &tag, text) != KRO_OK) return {};
  std::string hex;
  Krnl::HexEncode(text, hex);
  return hex;
}

void WriteExtensionBody(const std::string& oid, const NodeRef& value,
                        const Krnl::RefPtr<std::string>& input, std::ostream& out) {
  const std::string extnValue = x509::ExtnValueContent(value, input);
  if (oid == kOidCrlNumber) {
    ItemLine(out, "CRLNumber", IntegerValueHex(extnValue));
    return;
  }
  if (oid == kOidDeltaCrlIndicator) {
    ItemLine(out, "DeltaCRL", IntegerValueHex(extnValue));
    return;
  }
  const bool reparsed = oid == kOidIssuerAltName || oid == kOidIssuingPoint ||
                        oid == kOidAuthorityKeyId || oid == kOidFreshestCrl;
  if (!reparsed) {
    std::string hex;
    if (value.IsSet()) value->ToHex(*input, hex);
    ValueLine(out, "Value", hex);
    return;
  }
  // The value parsed as a temporary handle, removed again on every path.
  const x509::CkroTempParse parsed(extnValue);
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
  out << "\n<EntriesTotal val=\"" << total << "\"/>\n\n<CRLEntries>\n";
}

void WriteEnd(std::ostream& out) { out << "\n</CRLEntries>\n\n</CRL>\n\n"; }

}  // namespace

bool CrlXmlWritable(const CrlRecord& record) {
  return record.input.IsSet() && record.tbsSignatureOid.IsSet() && record.issuer.IsSet() &&
         record.issuerName.input.IsSet() && record.thisUpdate.IsSet() &&
         record.signatureAlgorithmOid.IsSet() && record.signatureValue.IsSet();
}

bool CrlXmlHeader(const CrlRecord& record, std::ostream& out) {
  if (!CrlXmlWritable(record)) return false;
  const std::string& input = *record.input;
  out << "\n<CRL>\n";
  ValueLine(out, "SigAlg", Content(record.tbsSignatureOid, input));
  out << "<Issuer>\n";
  x509::WriteDNameXml(record.issuerName, out);
  out << "</Issuer>\n";
  ValueLine(out, "Time", Content(record.thisUpdate, input));
  if (record.nextUpdate.IsSet()) ValueLine(out, "NextTime", Content(record.nextUpdate, input));
  ValueLine(out, "ExtSigAlg", Content(record.signatureAlgorithmOid, input));
  std::string signatureHex;
  record.signatureValue->ToHex(input, signatureHex);
  ValueLine(out, "ExtSigDigest", signatureHex);
  out << "<Exts>\n";
  for (const auto& [oid, entry] : record.extensions.entries) {
    out << "<Ext>\n";
    ValueLine(out, "ExtOID", oid);
    out << "<Crit val=\"" << (entry.critical != 0 ? '1' : '0') << "\"/>\n";
    WriteExtensionBody(oid, entry.value, record.input, out);
    out << "</Ext>\n";
  }
  out << "</Exts>\n";
  return true;
}

void CrlXmlEntry(const SerialRange& range, std::ostream& out, const std::string& decimal,
                 const std::string& hex) {
  out << "\n<CRLEntry>\n";
  ValueLine(out, "SerNumb", decimal);
  ValueLine(out, "SerNumbHex", hex);
  ValueLine(out, "ExpTime", range.revocationTime);
  if (range.reason != kNoReason) ValueLine(out, "Reason", CrlReasonName(range.reason));
  out << "</CRLEntry>\n";
}

bool CrlXmlEntryWindow(const CrlRecord& record, std::ostream& out, uint32_t first, uint32_t last) {
  if (!CrlXmlHeader(record, out)) return false;
  if (first == kAllWindow && last == kAllWindow) {
    WriteTotal(out, "-1");
    WriteEnd(out);
    return true;
  }
  WriteTotal(out, std::to_string(record.entryTotal));
  if (record.index.IsSet()) {
    // Whole ranges before the window are skipped by their size; inside a
    // range the walk starts at the window's first position.
    uint64_t p = 0;  // position of the range's first serial
    for (const RevokedSerialIndex::Entry& e : record.index->Ranges()) {
      if (p > last) break;
      const uint64_t size = uint64_t{e.range.count} + 1;
      if (p + size - 1 < first) {
        p += size;
        continue;
      }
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
  uint32_t offset = 0;
  if (const RevokedSerialIndex::Entry* hit = CrlFindSerial(record, serial, &offset)) {
    CrlXmlEntry(hit->range, out, SerialKeyToDecimal(hit->key, offset),
                SerialKeyToHex(hit->key, offset));
  }
  WriteEnd(out);
  return true;
}

bool CrlDecodeIssuingPoint(IssuingPointRecord& record, const NodeRef& root,
                           const Krnl::RefPtr<std::string>& input) {
  if (!input.IsSet() || !root.IsSet() || !root->IsConstructed()) return false;
  const asn1::AObjList* elements = root->Children();
  if (elements == nullptr) return false;
  record.input = input;
  for (const NodeRef& element : *elements) {
    if (!element.IsSet()) continue;
    auto flag = [&]() -> int32_t {
      const std::string content = element->ContentString(*input, 0);
      return !content.empty() && static_cast<uint8_t>(content[0]) == 0xFF ? 1 : 2;
    };
    switch (element->Tag()) {
      case kTagDistributionPoint: {
        record.distributionPoint = Krnl::MakeRef<x509::DistributionPointNameRecord>();
        const NodeRef* name = element->Child(0);
        if (name != nullptr) x509::DecodeDpName(*record.distributionPoint, *name, input);
        break;
      }
      case kTagSomeReasons:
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
  out << "<IssuingPoint>\n";
  if (record.distributionPoint.IsSet()) x509::WriteDpNameXml(*record.distributionPoint, out);
  if (record.onlySomeReasons.IsSet() && record.input.IsSet()) {
    std::string bits = x509::KeyUsageBits(record.onlySomeReasons->ContentString(*record.input, 0));
    if (bits.empty()) bits.assign(9, '0');  // no named bit present
    out << "<Reasons>\n" << bits << "</Reasons>\n";
  }
  out << "<Items>\n";
  const std::pair<int32_t, const char*> flags[] = {
      {record.onlyContainsUserCerts, "onlyContainUserCerts"},
      {record.onlyContainsCACerts, "onlyContainCACerts"},
      {record.indirectCRL, "indirectCRL"},
      {record.onlyContainsAttributeCerts, "onlyContainAttributeCerts"},
  };
  for (const auto& [value, key] : flags) {
    if (value == 1) ItemLine(out, key, "1");
  }
  out << "</Items>\n";
  out << "</IssuingPoint>\n";
}

}  // namespace crl
