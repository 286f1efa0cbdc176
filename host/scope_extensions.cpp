#include "host/scope_extensions.h"

#include "host/der_reader.h"
#include "host/name_match.h"
#include "kernel/asn1/tags.h"

namespace krohost {

namespace {

using asn1::ContextConstructed;
using asn1::ContextTag;

// The fields of a SEQUENCE whose fields are all context-tagged and OPTIONAL
// or DEFAULT: each field's tag number above the one before, so a field out
// of order or twice ends the walk as malformed.
class TaggedFields {
 public:
  explicit TaggedFields(std::string_view content) : reader_(content) {}

  bool Next(DerElement* field) {
    if (failed_ || !reader_.Next(field)) return false;
    const unsigned number = field->tag & 0x1F;
    if (field->tag > 0xFF || (field->tag & 0xC0) != 0x80 || (started_ && number <= last_)) {
      failed_ = true;
      return false;
    }
    started_ = true;
    last_ = number;
    return true;
  }
  bool Failed() const { return failed_ || reader_.Failed(); }

 private:
  DerReader reader_;
  bool failed_ = false;
  bool started_ = false;
  unsigned last_ = 0;
};

// The one element inside a constructed element.
bool Inner(const DerElement& outer, DerElement* inner) {
  DerReader reader(outer.content);
  return reader.Next(inner) && reader.AtEnd();
}

// Content that is a run of whole elements.
bool Elements(std::string_view content) {
  DerReader reader(content);
  DerElement element;
  while (reader.Next(&element)) {
  }
  return !reader.Failed();
}

// A ReasonFlags BIT STRING (primitive by its tag): an unused-bits octet of
// 0 to 7, 0 when no octet follows, and unused bits that are zero.
bool ReadReasons(const DerElement& field, ReasonMask* mask) {
  const std::string_view bits = field.content;
  if (bits.empty()) return false;
  const unsigned unused = static_cast<unsigned char>(bits[0]);
  if (unused > 7 || (bits.size() == 1 && unused != 0)) return false;
  if (bits.size() > 1 && (static_cast<unsigned char>(bits.back()) & ((1u << unused) - 1)) != 0) {
    return false;
  }
  *mask = 0;
  for (unsigned n = 0; n <= 8; ++n) {
    const size_t octet = 1 + n / 8;
    if (octet < bits.size() && (static_cast<unsigned char>(bits[octet]) & (0x80u >> (n % 8)))) {
      *mask = static_cast<ReasonMask>(*mask | (1u << n));
    }
  }
  return true;
}

bool IsGeneralName(const DerElement& name) {
  DerElement inner;
  switch (name.tag) {
    case ContextConstructed(0): {  // otherName: type-id, [0] EXPLICIT value
      DerReader fields(name.content);
      DerElement field;
      return fields.Next(&field) && field.tag == asn1::kTagOid && !field.content.empty() &&
             fields.Next(&field) && field.tag == ContextConstructed(0) && Inner(field, &inner) &&
             fields.AtEnd();
    }
    case ContextTag(1):  // rfc822Name
    case ContextTag(2):  // dNSName
    case ContextTag(6):  // uniformResourceIdentifier
    case ContextTag(7):  // iPAddress
      return true;
    case ContextTag(8):  // registeredID
      return !name.content.empty();
    case ContextConstructed(3):  // x400Address
    case ContextConstructed(5):  // ediPartyName
      return Elements(name.content);
    case ContextConstructed(4):  // directoryName: a Name, EXPLICIT
      return Inner(name, &inner) && inner.tag == asn1::kTagSequence && IsNameEncoding(inner.whole);
    default:
      return false;
  }
}

// GeneralNames, given its content: at least one GeneralName.
bool ReadGeneralNames(std::string_view content, std::vector<std::string>* out) {
  out->clear();
  DerReader names(content);
  DerElement name;
  while (names.Next(&name)) {
    if (!IsGeneralName(name)) return false;
    out->emplace_back(name.whole);
  }
  return !names.Failed() && !out->empty();
}

// The octets the names relative to a CRL issuer may take once written out
// in full, beyond twice the value and the issuer name: each such name
// repeats its base name, so many of them could otherwise take memory and
// time of the square of the value's size.
constexpr size_t kRelativeNamesAllowance = size_t{1} << 20;

size_t RelativeNamesBudget(std::string_view value, std::string_view issuerDer) {
  return kRelativeNamesAllowance + 2 * (value.size() + issuerDer.size());
}

// A DistributionPointName (the element inside the field [0]) as GeneralName
// encodings: each name of a fullName [0]; for a nameRelativeToCRLIssuer [1],
// the directoryName of each of `bases` (Name encodings) with that RDN added,
// within `budget` octets (false beyond it).
bool ReadPointName(const DerElement& field, const std::vector<std::string_view>& bases,
                   size_t* budget, std::vector<std::string>* out) {
  DerElement name;
  if (!Inner(field, &name)) return false;
  if (name.tag == ContextConstructed(0)) return ReadGeneralNames(name.content, out);
  if (name.tag != ContextConstructed(1) || bases.empty()) return false;
  const std::string rdn = DerEncode(asn1::kTagSet, name.content);
  out->clear();
  for (std::string_view base : bases) {
    DerElement issuer;
    if (!ReadSingleDer(base, asn1::kTagSequence, &issuer)) return false;
    const size_t size = issuer.content.size() + rdn.size();
    if (size > *budget) return false;
    *budget -= size;
    const std::string full = DerEncode(asn1::kTagSequence, std::string(issuer.content) + rdn);
    if (!IsNameEncoding(full)) return false;
    out->push_back(DerEncode(ContextConstructed(4), full));
  }
  return true;
}

// The Name encodings of the directoryNames among GeneralName encodings.
std::vector<std::string_view> DirectoryNames(const std::vector<std::string>& names) {
  std::vector<std::string_view> out;
  DerElement name, inner;
  for (const std::string& encoding : names) {
    if (ReadSingleDer(encoding, ContextConstructed(4), &name) && Inner(name, &inner)) {
      out.push_back(inner.whole);
    }
  }
  return out;
}

bool ReadDistributionPoint(const DerElement& point, std::string_view issuerDer, size_t* budget,
                           DistributionPoint* out) {
  if (point.tag != asn1::kTagSequence) return false;
  TaggedFields fields(point.content);
  DerElement field;
  DerElement name;
  while (fields.Next(&field)) {
    switch (field.tag) {
      case ContextConstructed(0):
        name = field;
        out->named = true;
        break;
      case ContextTag(1):
        if (!ReadReasons(field, &out->reasons)) return false;
        break;
      case ContextConstructed(2):
        if (!ReadGeneralNames(field.content, &out->crlIssuer)) return false;
        out->hasCrlIssuer = true;
        break;
      default:
        return false;
    }
  }
  if (fields.Failed()) return false;
  if (!out->named) return true;
  // A relative name is relative to the cRLIssuer when the point has one.
  const std::vector<std::string_view> bases =
      out->hasCrlIssuer ? DirectoryNames(out->crlIssuer) : std::vector{issuerDer};
  return ReadPointName(name, bases, budget, &out->names);
}

constexpr const char* kReasonNames[] = {
    "unused",      "keyCompromise",        "cACompromise",    "affiliationChanged",
    "superseded",  "cessationOfOperation", "certificateHold", "privilegeWithdrawn",
    "aACompromise"};

}  // namespace

std::string ReasonNames(ReasonMask mask) {
  std::string out;
  for (unsigned n = 1; n <= 8; ++n) {
    if ((mask & (1u << n)) == 0) continue;
    if (!out.empty()) out += ", ";
    out += kReasonNames[n];
  }
  return out;
}

bool ReadAuthorityKeyId(std::string_view value, std::optional<std::string>* keyId) {
  keyId->reset();
  DerElement root;
  if (!ReadSingleDer(value, asn1::kTagSequence, &root)) return false;
  TaggedFields fields(root.content);
  DerElement field;
  std::vector<std::string> names;
  while (fields.Next(&field)) {
    switch (field.tag) {
      case ContextTag(0):
        keyId->emplace(field.content);
        break;
      case ContextConstructed(1):  // authorityCertIssuer
        if (!ReadGeneralNames(field.content, &names)) return false;
        break;
      case ContextTag(2):  // authorityCertSerialNumber
        if (field.content.empty()) return false;
        break;
      default:
        return false;
    }
  }
  return !fields.Failed();
}

bool ReadBasicConstraints(std::string_view value, bool* isCA) {
  *isCA = false;
  DerElement root;
  if (!ReadSingleDer(value, asn1::kTagSequence, &root)) return false;
  DerReader fields(root.content);
  DerElement field;
  if (!fields.Next(&field)) return !fields.Failed();
  if (field.tag == asn1::kTagBoolean) {
    if (!ReadDerFlag(field, isCA)) return false;
    if (!fields.Next(&field)) return !fields.Failed();
  }
  // pathLenConstraint: a number of zero or more, and nothing after it.
  return field.tag == asn1::kTagInteger && IsDerInteger(field.content) &&
         (static_cast<unsigned char>(field.content[0]) & 0x80) == 0 && fields.AtEnd();
}

bool ReadDistributionPoints(std::string_view value, std::string_view issuerDer,
                            std::vector<DistributionPoint>* out) {
  out->clear();
  DerElement root;
  if (!ReadSingleDer(value, asn1::kTagSequence, &root)) return false;
  DerReader points(root.content);
  DerElement point;
  size_t budget = RelativeNamesBudget(value, issuerDer);
  while (points.Next(&point)) {
    out->emplace_back();
    if (!ReadDistributionPoint(point, issuerDer, &budget, &out->back())) return false;
  }
  return !points.Failed() && !out->empty();
}

bool ReadIssuingPoint(std::string_view value, std::string_view issuerDer, IssuingPoint* out) {
  *out = IssuingPoint{};
  DerElement root;
  if (!ReadSingleDer(value, asn1::kTagSequence, &root)) return false;
  TaggedFields fields(root.content);
  DerElement field;
  ReasonMask reasons = 0;
  size_t budget = RelativeNamesBudget(value, issuerDer);
  while (fields.Next(&field)) {
    bool read = false;
    switch (field.tag) {
      case ContextConstructed(0):
        read = ReadPointName(field, {issuerDer}, &budget, &out->names);
        out->named = true;
        break;
      case ContextTag(1):
        read = ReadDerFlag(field, &out->onlyUser);
        break;
      case ContextTag(2):
        read = ReadDerFlag(field, &out->onlyCA);
        break;
      case ContextTag(3):
        read = ReadReasons(field, &reasons);
        out->someReasons = true;
        break;
      case ContextTag(4):
        read = ReadDerFlag(field, &out->indirect);
        break;
      case ContextTag(5):
        read = ReadDerFlag(field, &out->onlyAttribute);
        break;
      default:
        break;
    }
    if (!read) return false;
  }
  return !fields.Failed();
}

namespace {

// A directoryName by its name's key, any other name by its octets.
std::string GeneralNameKey(const std::string& name) {
  DerElement outer, inner;
  std::string key;
  if (ReadSingleDer(name, ContextConstructed(4), &outer) && Inner(outer, &inner) &&
      NameKey(inner.whole, &key)) {
    return "D" + key;
  }
  return "G" + name;
}

}  // namespace

GeneralNameSet::GeneralNameSet(const std::vector<std::string>& names) {
  for (const std::string& name : names) keys_.insert(GeneralNameKey(name));
}

bool GeneralNameSet::ContainsAnyOf(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    if (keys_.count(GeneralNameKey(name)) != 0) return true;
  }
  return false;
}

}  // namespace krohost
