#include "host/crl_cert_scope.h"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "host/der_reader.h"
#include "host/extension_list.h"
#include "host/name_match.h"
#include "host/scope_extensions.h"
#include "host/tbs_cert_list.h"
#include "host/visible_text.h"
#include "kernel/asn1/tags.h"

namespace krohost {

namespace {

// OBJECT IDENTIFIER contents of the extensions the check reads.
constexpr std::string_view kAuthorityKeyId = "\x55\x1D\x23";      // 2.5.29.35
constexpr std::string_view kDistributionPoints = "\x55\x1D\x1F";  // 2.5.29.31
constexpr std::string_view kIssuingPoint = "\x55\x1D\x1C";        // 2.5.29.28
constexpr std::string_view kBasicConstraints = "\x55\x1D\x13";    // 2.5.29.19
constexpr std::string_view kDeltaIndicator = "\x55\x1D\x1B";      // 2.5.29.27

constexpr uint8_t kDirectoryName = 0xA4;

// An extension as the check's messages name it.
std::string ExtensionName(std::string_view oid) {
  static constexpr std::pair<std::string_view, const char*> kNames[] = {
      {kAuthorityKeyId, "authorityKeyIdentifier"}, {kDistributionPoints, "cRLDistributionPoints"},
      {kIssuingPoint, "issuingDistributionPoint"}, {kBasicConstraints, "basicConstraints"},
      {kDeltaIndicator, "deltaCRLIndicator"},
  };
  for (const auto& [content, name] : kNames) {
    if (oid == content) return name;
  }
  return "extension " + ExtensionOidText(oid);
}

struct Wanted {
  std::string_view oid;
  std::optional<std::string>* value;
};

// The values of the `wanted` extensions among those `holder` holds in the
// to-be-signed encoding `tbs`. Empty when they read; otherwise why not, as a
// clause about `owner` ("its", "the certificate's"), which `carrier` names
// ("the list", "the certificate"), or `unreadable` when the extensions do
// not read at all.
std::string ReadWantedExtensions(std::string_view tbs, uint16_t holder, const std::string& owner,
                                 const std::string& carrier, const std::string& unreadable,
                                 std::initializer_list<Wanted> wanted) {
  std::vector<ExtensionField> fields;
  if (!ReadExtensions(tbs, holder, &fields)) return unreadable;
  if (const ExtensionField* twice = RepeatedExtension(fields)) {
    return owner + " " + ExtensionName(twice->oid) + " cannot be read (" + carrier +
           " carries the extension twice)";
  }
  for (const Wanted& w : wanted) {
    if (const ExtensionField* field = FindExtension(fields, w.oid)) w.value->emplace(field->value);
  }
  return {};
}

// Why the issuingDistributionPoint does not cover the certificate; empty
// when it does. The reasons of the certificate's distribution points
// through which the list answers go to `covered` (kAllReasons when none of
// them qualifies).
std::string ScopeProblem(const CertFacts& cert, const ListFacts& list, ReasonMask* covered) {
  *covered = kAllReasons;
  IssuingPoint scope;
  if (list.issuingPoint && !ReadIssuingPoint(*list.issuingPoint, list.issuerDer, &scope)) {
    return "its issuingDistributionPoint cannot be read";
  }
  // Whether the certificate is a CA matters only to a list of one kind.
  bool isCA = false;
  if ((scope.onlyUser || scope.onlyCA) && cert.basicConstraints &&
      !ReadBasicConstraints(*cert.basicConstraints, &isCA)) {
    return "the certificate's basicConstraints cannot be read";
  }
  if (scope.onlyUser && isCA) {
    return "it lists end-entity certificates only (onlyContainsUserCerts), and the certificate "
           "is a CA certificate";
  }
  if (scope.onlyCA && !isCA) {
    return "it lists CA certificates only (onlyContainsCACerts), and the certificate is not a CA "
           "certificate";
  }
  if (scope.someReasons) return "it lists only some revocation reasons (onlySomeReasons)";
  if (scope.indirect) return "it is an indirect CRL (indirectCRL)";
  if (scope.onlyAttribute) {
    return "it lists attribute certificates only (onlyContainsAttributeCerts)";
  }
  std::vector<DistributionPoint> points;
  if (cert.distributionPoints &&
      !ReadDistributionPoints(*cert.distributionPoints, cert.issuerDer, &points)) {
    return "the certificate's cRLDistributionPoints cannot be read";
  }
  // The points through which the list answers: those without a cRLIssuer
  // (a point with one is served by that issuer's indirect list, RFC 5280
  // section 6.3.3 (b)(1), and an indirect list is refused above) and, with
  // a distribution point name in its scope, whose names match it.
  const GeneralNameSet scopeNames(scope.names);
  bool qualifies = false;
  ReasonMask reasons = 0;
  for (const DistributionPoint& point : points) {
    const bool through = !point.hasCrlIssuer &&
                         (!scope.named || (point.named && scopeNames.ContainsAnyOf(point.names)));
    if (through) {
      qualifies = true;
      reasons = static_cast<ReasonMask>(reasons | point.reasons);
    }
  }
  // A certificate without points is published under its issuer's name.
  if (scope.named && !qualifies &&
      !(points.empty() && scopeNames.ContainsAnyOf({DerEncode(kDirectoryName, cert.issuerDer)}))) {
    return "its distribution point (issuingDistributionPoint) is none of the certificate's "
           "cRLDistributionPoints";
  }
  if (qualifies) *covered = static_cast<ReasonMask>(reasons & kAllReasons);
  return {};
}

// The nextUpdate of a tbsCertList encoding (empty when it has none);
// false when the encoding does not read as a tbsCertList.
bool NextUpdateOfTbs(std::string_view tbs, std::string* text, bool* generalized) {
  text->clear();
  TbsCertListParts parts;
  if (!ReadTbsCertList(tbs, &parts)) return false;
  if (parts.hasNextUpdate) {
    text->assign(parts.nextUpdate.content);
    *generalized = parts.nextUpdate.tag == asn1::kTagGeneralizedTime;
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
  // The module's extension slot gives the first of a repeated extension
  // only, and its basicConstraints reads cA by another rule than the list's
  // flags: the extensions are read from the certificate's DER.
  std::string tbs;
  *status = cert.Bytes(x509::kSlotGetTbsDer, handle, &tbs);
  if (*status != KRO_OK) return false;
  facts->extensionProblem =
      ReadWantedExtensions(tbs, kCertificateExtensionsTag, "the certificate's", "the certificate",
                           "the certificate's extensions cannot be read",
                           {{kAuthorityKeyId, &facts->authorityKeyId},
                            {kDistributionPoints, &facts->distributionPoints},
                            {kBasicConstraints, &facts->basicConstraints}});
  return true;
}

bool ReadListFacts(const CrlReader& crl, int32_t handle, ListFacts* facts, std::string* problem) {
  *facts = ListFacts{};
  if (crl.Bytes(crl::kSlotGetIssuerDer, handle, &facts->issuerDer) != KRO_OK ||
      crl.Bytes(crl::kSlotGetThisUpdate, handle, &facts->thisUpdate) != KRO_OK) {
    *problem = "its issuer or thisUpdate cannot be read";
    return false;
  }
  std::string tbs;
  if (crl.Twin(crl::kSlotGetTbsDerStr, handle, &tbs) != KRO_OK) {
    *problem = "its tbsCertList does not decode";
    return false;
  }
  // The module reads a UTCTime nextUpdate; any other is read from the
  // tbsCertList here.
  if (crl.Bytes(crl::kSlotGetNextUpdate, handle, &facts->nextUpdate) != KRO_OK &&
      !NextUpdateOfTbs(tbs, &facts->nextUpdate, &facts->nextUpdateGeneralized)) {
    *problem = "its tbsCertList does not decode";
    return false;
  }
  // As for the certificate, the extensions come from the DER; the entries
  // are skipped as one element. A deltaCRLIndicator counts whatever its
  // value.
  std::optional<std::string> deltaIndicator;
  facts->extensionProblem = ReadWantedExtensions(
      tbs, kListExtensionsTag, "its", "the list", "its CRL extensions cannot be read",
      {{kAuthorityKeyId, &facts->authorityKeyId},
       {kIssuingPoint, &facts->issuingPoint},
       {kDeltaIndicator, &deltaIndicator}});
  facts->delta = deltaIndicator.has_value();
  return true;
}

ListScope CheckListScope(const CertFacts& cert, const ListFacts& list, int64_t now) {
  ListScope scope;
  const std::string cannot = "cannot answer for the certificate: ";
  auto refuse = [&](const std::string& why) {
    scope.refusal = cannot + why;
    return scope;
  };
  if (!IsNameEncoding(list.issuerDer)) return refuse("its issuer cannot be read");
  if (!IsNameEncoding(cert.issuerDer)) return refuse("the certificate's issuer cannot be read");
  if (!NamesMatch(list.issuerDer, cert.issuerDer)) {
    scope.refusal =
        "is not from the certificate's issuer: its issuer name is not the certificate's";
    return scope;
  }
  if (!cert.extensionProblem.empty()) return refuse(cert.extensionProblem);
  if (!list.extensionProblem.empty()) return refuse(list.extensionProblem);
  std::optional<std::string> certKey, listKey;
  if (cert.authorityKeyId && !ReadAuthorityKeyId(*cert.authorityKeyId, &certKey)) {
    return refuse("the certificate's authorityKeyIdentifier cannot be read");
  }
  if (list.authorityKeyId && !ReadAuthorityKeyId(*list.authorityKeyId, &listKey)) {
    return refuse("its authorityKeyIdentifier cannot be read");
  }
  // A key identifier that is present counts, even empty.
  if (certKey && listKey && *certKey != *listKey) {
    scope.refusal =
        "is not from the certificate's issuer: its authority key identifier is not the "
        "certificate's";
    return scope;
  }
  if (list.delta) return refuse("it is a delta CRL (deltaCRLIndicator)");
  int64_t at = 0;
  if (!TimeSeconds(list.thisUpdate, false, &at)) {
    return refuse("its thisUpdate " + VisibleText(list.thisUpdate) + " does not read as a time");
  }
  if (at > now) return refuse("its thisUpdate " + list.thisUpdate + " is in the future");
  if (!list.nextUpdate.empty()) {
    if (!TimeSeconds(list.nextUpdate, list.nextUpdateGeneralized, &at)) {
      return refuse("its nextUpdate " + VisibleText(list.nextUpdate) +
                    " does not read as a time");
    }
    if (at < now) return refuse("its nextUpdate " + list.nextUpdate + " has passed");
  }
  ReasonMask covered = kAllReasons;
  const std::string problem = ScopeProblem(cert, list, &covered);
  if (!problem.empty()) return refuse(problem);
  if (covered != kAllReasons) {
    // RFC 5280 section 6.3.3 (d): a list that covers some reasons says only
    // that the certificate was not revoked for those.
    scope.unlistedRefusal =
        cannot +
        (covered == 0 ? std::string("it covers none of the reasons")
                      : "it covers only the reasons " + ReasonNames(covered)) +
        " for this certificate (the reasons of the certificate's cRLDistributionPoints), and the "
        "serial is not on it";
  }
  return scope;
}

}  // namespace krohost
