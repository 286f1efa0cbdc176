#include "host/crl_cert_scope.h"

#include <string_view>
#include <vector>

#include "host/der_reader.h"

namespace krohost {

namespace {

constexpr char kAuthorityKeyId[] = "2.5.29.35";
constexpr char kDistributionPoints[] = "2.5.29.31";
constexpr char kIssuingPoint[] = "2.5.29.28";

constexpr uint16_t kSequence = 0x30;
constexpr uint16_t kUtcTime = 0x17;
constexpr uint16_t kGeneralizedTime = 0x18;

// The keyIdentifier [0] of an authorityKeyIdentifier value into `keyId`
// (empty when it has none); false when the value does not decode.
bool KeyIdentifier(std::string_view value, std::string* keyId) {
  keyId->clear();
  DerElement root;
  if (!ReadSingleDer(value, kSequence, &root)) return false;
  DerReader fields(root.content);
  DerElement field;
  while (fields.Next(&field)) {
    if (field.tag == 0x80) keyId->assign(field.content);
  }
  return !fields.Failed();
}

// A distributionPoint name (the element inside [0]) as GeneralName
// encodings: each name of a fullName [0]; for a nameRelativeToCRLIssuer
// [1], the directoryName of `issuerDer` with that RDN added.
bool PointNames(const DerElement& name, std::string_view issuerDer, std::vector<std::string>* out) {
  if (name.tag == 0xA0) {
    DerReader names(name.content);
    DerElement one;
    while (names.Next(&one)) out->emplace_back(one.whole);
    return !names.Failed();
  }
  DerElement issuer;
  if (name.tag != 0xA1 || !ReadSingleDer(issuerDer, kSequence, &issuer)) return false;
  std::string rdns(issuer.content);
  rdns += DerEncode(0x31, name.content);
  out->push_back(DerEncode(0xA4, DerEncode(0x30, rdns)));
  return true;
}

// The one element inside an explicit [n].
bool Inner(const DerElement& outer, DerElement* inner) {
  DerReader reader(outer.content);
  return reader.Next(inner) && reader.AtEnd();
}

// The names under which the certificate's issuer publishes lists for it:
// the names of each of its cRLDistributionPoints (or, for a point without
// a name, its cRLIssuer names); without the extension, the issuer's
// directoryName. False when the extension does not decode.
bool CertificatePointNames(const CertFacts& cert, std::vector<std::string>* out) {
  if (cert.distributionPoints.empty()) {
    out->push_back(DerEncode(0xA4, cert.issuerDer));
    return true;
  }
  DerElement root;
  if (!ReadSingleDer(cert.distributionPoints, kSequence, &root)) return false;
  DerReader points(root.content);
  DerElement point;
  while (points.Next(&point)) {
    if (point.tag != kSequence) return false;
    DerReader fields(point.content);
    DerElement field;
    DerElement name;
    bool named = false;
    std::vector<std::string> crlIssuers;
    while (fields.Next(&field)) {
      if (field.tag == 0xA0) {
        if (!Inner(field, &name) || !PointNames(name, cert.issuerDer, out)) return false;
        named = true;
      } else if (field.tag == 0xA2) {
        DerElement fake{0xA0, true, field.content, field.whole};
        if (!PointNames(fake, cert.issuerDer, &crlIssuers)) return false;
      }
    }
    if (fields.Failed()) return false;
    if (!named) out->insert(out->end(), crlIssuers.begin(), crlIssuers.end());
  }
  return !points.Failed();
}

bool True(const DerElement& flag) { return !flag.content.empty() && flag.content[0] != 0; }

// Why the issuingDistributionPoint `value` does not cover the certificate;
// empty when it does.
std::string ScopeProblem(const std::string& value, const CertFacts& cert,
                         const std::string& listIssuerDer) {
  DerElement root;
  if (!ReadSingleDer(value, kSequence, &root)) {
    return "its issuingDistributionPoint does not decode";
  }
  DerReader fields(root.content);
  DerElement field;
  DerElement point;
  bool hasPoint = false;
  while (fields.Next(&field)) {
    switch (field.tag) {
      case 0xA0:
        if (!Inner(field, &point)) return "its issuingDistributionPoint does not decode";
        hasPoint = true;
        break;
      case 0x81:
        if (True(field) && cert.isCA) {
          return "it lists end-entity certificates only (onlyContainsUserCerts), and the "
                 "certificate is a CA certificate";
        }
        break;
      case 0x82:
        if (True(field) && !cert.isCA) {
          return "it lists CA certificates only (onlyContainsCACerts), and the certificate "
                 "is not a CA certificate";
        }
        break;
      case 0x83:
        return "it lists only some revocation reasons (onlySomeReasons)";
      case 0x84:
        if (True(field)) return "it is an indirect CRL (indirectCRL)";
        break;
      case 0x85:
        if (True(field)) return "it lists attribute certificates only (onlyContainsAttributeCerts)";
        break;
      default:
        break;
    }
  }
  if (fields.Failed()) return "its issuingDistributionPoint does not decode";
  if (!hasPoint) return {};
  std::vector<std::string> listNames;
  if (!PointNames(point, listIssuerDer, &listNames)) {
    return "its issuingDistributionPoint does not decode";
  }
  std::vector<std::string> certNames;
  if (!CertificatePointNames(cert, &certNames)) {
    return "the certificate's cRLDistributionPoints do not decode";
  }
  for (const std::string& name : listNames) {
    for (const std::string& known : certNames) {
      if (name == known) return {};
    }
  }
  return "its distribution point (issuingDistributionPoint) is none of the certificate's "
         "cRLDistributionPoints";
}

// The nextUpdate of a tbsCertList encoding: the element after thisUpdate
// when it is a time. False when the encoding does not decode that far.
bool NextUpdateOfTbs(std::string_view tbs, std::string* text, bool* generalized) {
  text->clear();
  DerElement root;
  if (!ReadSingleDer(tbs, kSequence, &root)) return false;
  DerReader fields(root.content);
  DerElement field;
  if (!fields.Next(&field)) return false;
  if (field.tag == 0x02 && !fields.Next(&field)) return false;  // version
  // signature and issuer, then thisUpdate
  if (field.tag != kSequence || !fields.Next(&field) || field.tag != kSequence) return false;
  if (!fields.Next(&field) || (field.tag != kUtcTime && field.tag != kGeneralizedTime)) {
    return false;
  }
  if (!fields.Next(&field)) return !fields.Failed();
  if (field.tag == kUtcTime || field.tag == kGeneralizedTime) {
    text->assign(field.content);
    *generalized = field.tag == kGeneralizedTime;
  }
  return true;
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool Number(const std::string& text, size_t at, size_t digits, int* value) {
  if (at + digits > text.size()) return false;
  *value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool TimeSeconds(const std::string& text, bool generalized, int64_t* seconds) {
  if (text.empty() || text.back() != 'Z') return false;
  const size_t yearDigits = generalized ? 4 : 2;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  size_t at = 0;
  if (!Number(text, at, yearDigits, &year)) return false;
  at += yearDigits;
  if (!generalized) year += year >= 50 ? 1900 : 2000;
  if (!Number(text, at, 2, &month) || !Number(text, at + 2, 2, &day) ||
      !Number(text, at + 4, 2, &hour) || !Number(text, at + 6, 2, &minute)) {
    return false;
  }
  at += 8;
  const size_t end = text.size() - 1;  // the Z
  if (at < end) {
    if (!Number(text, at, 2, &second)) return false;
    at += 2;
  } else if (generalized) {
    return false;  // GeneralizedTime has its seconds
  }
  if (generalized && at < end && (text[at] == '.' || text[at] == ',')) {
    // A fraction of a second: digits only, and not counted.
    if (at + 1 == end) return false;
    for (++at; at < end; ++at) {
      if (text[at] < '0' || text[at] > '9') return false;
    }
  }
  if (at != end || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60) {
    return false;
  }
  *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

bool ReadCertFacts(const CertReader& cert, int32_t handle, CertFacts* facts, kroStatus* status) {
  *facts = CertFacts{};
  *status = cert.Bytes(x509::kSlotGetSerial, handle, &facts->serial);
  if (*status == KRO_OK) *status = cert.Bytes(x509::kSlotGetIssuerDer, handle, &facts->issuerDer);
  if (*status != KRO_OK) return false;
  int32_t isCA = 0;
  int32_t selfIssued = 0;
  *status = cert.BasicConstraints(handle, &isCA, &selfIssued);
  if (*status != KRO_OK) return false;
  facts->isCA = isCA != 0;
  // An extension the certificate does not carry is "no value".
  for (auto [oid, value] : {std::pair{kAuthorityKeyId, &facts->authorityKeyId},
                            std::pair{kDistributionPoints, &facts->distributionPoints}}) {
    *status = cert.Extension(handle, oid, value);
    if (*status == KRO_E_NO_VALUE) *status = KRO_OK;
    if (*status != KRO_OK) return false;
  }
  return true;
}

bool ReadListFacts(const CrlReader& crl, int32_t handle, ListFacts* facts, std::string* problem) {
  *facts = ListFacts{};
  if (crl.Bytes(crl::kSlotGetIssuerDer, handle, &facts->issuerDer) != KRO_OK ||
      crl.Bytes(crl::kSlotGetThisUpdate, handle, &facts->thisUpdate) != KRO_OK) {
    *problem = "its issuer or thisUpdate cannot be read";
    return false;
  }
  // The module reads a UTCTime nextUpdate; any other is read from the
  // tbsCertList here.
  if (crl.Bytes(crl::kSlotGetNextUpdate, handle, &facts->nextUpdate) != KRO_OK) {
    std::string tbs;
    if (crl.Bytes(crl::kSlotGetTbsDer, handle, &tbs) != KRO_OK ||
        !NextUpdateOfTbs(tbs, &facts->nextUpdate, &facts->nextUpdateGeneralized)) {
      *problem = "its tbsCertList does not decode";
      return false;
    }
  }
  // The extension slot answers KRO_E_INVALID_ARG for an extension the list
  // does not carry.
  for (auto [oid, value] : {std::pair{kAuthorityKeyId, &facts->authorityKeyId},
                            std::pair{kIssuingPoint, &facts->issuingPoint}}) {
    const kroStatus status = crl.Extension(handle, oid, value);
    if (status != KRO_OK && status != KRO_E_INVALID_ARG) {
      *problem =
          std::string("its extension ") + oid + " cannot be read (" + StatusName(status) + ")";
      return false;
    }
  }
  // A deltaCRLIndicator counts whatever its value.
  std::vector<std::string> info;
  const kroStatus status = crl.NumberInfo(handle, &info);
  if (status != KRO_OK || info.size() != 3) {
    *problem = "its extensions cannot be read (" + StatusName(status) + ")";
    return false;
  }
  facts->delta = info[2] == "1";
  return true;
}

std::string WhyListCannotAnswer(const CertFacts& cert, const ListFacts& list, int64_t now) {
  if (list.issuerDer != cert.issuerDer) {
    return "is not from the certificate's issuer: its issuer name is not the certificate's";
  }
  std::string certKey, listKey;
  if (!KeyIdentifier(cert.authorityKeyId, &certKey) && !cert.authorityKeyId.empty()) {
    return "cannot answer for the certificate: the certificate's authorityKeyIdentifier does "
           "not decode";
  }
  if (!KeyIdentifier(list.authorityKeyId, &listKey) && !list.authorityKeyId.empty()) {
    return "cannot answer for the certificate: its authorityKeyIdentifier does not decode";
  }
  if (!certKey.empty() && !listKey.empty() && certKey != listKey) {
    return "is not from the certificate's issuer: its authority key identifier is not the "
           "certificate's";
  }
  const std::string cannot = "cannot answer for the certificate: ";
  if (list.delta) return cannot + "it is a delta CRL (deltaCRLIndicator)";
  int64_t at = 0;
  if (!TimeSeconds(list.thisUpdate, false, &at)) {
    return cannot + "its thisUpdate " + list.thisUpdate + " does not read as a time";
  }
  if (at > now) return cannot + "its thisUpdate " + list.thisUpdate + " is in the future";
  if (!list.nextUpdate.empty()) {
    if (!TimeSeconds(list.nextUpdate, list.nextUpdateGeneralized, &at)) {
      return cannot + "its nextUpdate " + list.nextUpdate + " does not read as a time";
    }
    if (at < now) return cannot + "its nextUpdate " + list.nextUpdate + " has passed";
  }
  if (!list.issuingPoint.empty()) {
    const std::string scope = ScopeProblem(list.issuingPoint, cert, list.issuerDer);
    if (!scope.empty()) return cannot + scope;
  }
  return {};
}

}  // namespace krohost
