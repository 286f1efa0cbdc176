#include "modules/pkix/spki/spki_info.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "modules/pkix/extensions/ext_value.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/spki/ec_params.h"
#include "modules/pkix/spki/named_curve.h"

namespace x509 {
namespace {


// Algorithms whose subjectPublicKey is the raw key octets (RFC 8410).
bool IsRawKeyAlgorithm(const std::string& oid) {
  return oid == "1.3.101.110" || oid == "1.3.101.111" || oid == "1.3.101.112" ||
         oid == "1.3.101.113";
}

bool IsEcPublicKey(const SpkiInfo& record) {
  return NodeIsOid(record.algOid) && NodeContent(record.algOid, record.input) == kOidEcPublicKey;
}

// Bits of a DER INTEGER's content: 8 per octet, less the leading bits that a
// first octet of 0x00 to 0x40 leaves clear (0x00 counts as a sign octet). Any
// other first octet reduces nothing, so a 2047-bit modulus with 0x7F first is
// reported as 2048.
int32_t RoundedIntegerBits(const std::string& content) {
  if (content.empty() || content.size() > kMaxCountedKeyOctets) return 0;
  int32_t bits = static_cast<int32_t>(8 * content.size());
  switch (static_cast<unsigned char>(content[0])) {
    case 0x00:
      return bits - 8;
    case 0x01:
      return bits - 7;
    case 0x02:
      return bits - 6;
    case 0x04:
      return bits - 5;
    case 0x08:
      return bits - 4;
    case 0x10:
      return bits - 3;
    case 0x20:
      return bits - 2;
    case 0x40:
      return bits - 1;
    default:
      return bits;
  }
}

// Bit count of a named curve from its expanded explicit parameters.
int32_t NamedCurveBits(const SpkiInfo& record) {
  const std::string expanded = ExpandNamedCurve(record);
  if (expanded.empty()) return 0;
  const CkroTempParse parsed(expanded);
  if (!parsed.ok()) return 0;
  SpkiInfo explicitKey;
  if (!DecodeSpkiInfo(explicitKey, parsed.root(), parsed.input())) return 0;
  int32_t bits = 0;
  EcParameterTexts texts;
  DecodeEcParameters(explicitKey, bits, texts);
  return bits;
}

}  // namespace

bool DecodeSpkiInfo(SpkiInfo& record, const Node& nodeArg, const Input& inputArg) {
  if (!inputArg.IsSet() || !nodeArg.IsSet()) return false;
  // Copies first: the arguments may be members of `record` itself.
  const Node node = nodeArg;
  const Input input = inputArg;
  record = SpkiInfo();
  record.input = input;
  record.spki = node;
  if (node->Tag() == asn1::kTagCvPublicKey) return true;
  record.algId = NodeConstructedChild(node, 0);
  if (record.algId.IsSet()) {
    record.algOid = NodeChild(record.algId, 0);
    if (IsEcPublicKey(record)) {
      const Node parameters = NodeChild(record.algId, 1);
      if (NodeIsOid(parameters)) {
        record.curveOid = parameters;
      } else if (NodeIsConstructed(parameters) && NodeElementCount(parameters) > 3) {
        record.ecParams = parameters;
      } else if (NodeElementCount(node) < 2) {
        return true;
      }
    }
  } else {
    record.algOid = NodeChild(node, 0);
  }
  record.publicKey = NodeChild(node, 1);
  return true;
}

void DescribePublicKey(const SpkiInfo& record, std::string& key, int32_t& bits,
                       std::string& firstElement, std::string& secondElement, bool* rawKey) {
  key.clear();
  firstElement.clear();
  secondElement.clear();
  bits = 0;
  if (rawKey != nullptr) *rawKey = false;

  if (IsEcPublicKey(record)) {
    if (record.curveOid.IsSet()) {
      bits = NamedCurveBits(record);
    } else {
      EcParameterTexts texts;
      DecodeEcParameters(record, bits, texts);
    }
    return;
  }

  if (NodeIsConstructed(record.publicKey)) return;
  const std::string content = NodeContent(record.publicKey, record.input);
  if (content.size() < 2) return;  // no octet after the unused-bits count
  const std::string body = content.substr(1);
  const auto useRaw = [&] {
    key = body;
    bits = static_cast<int32_t>(8 * body.size());
    if (rawKey != nullptr) *rawKey = true;
  };

  if (IsRawKeyAlgorithm(NodeContent(record.algOid, record.input))) {
    useRaw();
    return;
  }
  if (static_cast<unsigned char>(body[0]) == asn1::kTagSequence) {
    // A DER structure such as RSAPublicKey ::= SEQUENCE { modulus, exponent }.
    // A complete element counts by its first element even when octets follow
    // it (they are not part of the key); an element that does not parse is
    // taken as raw octets.
    const CkroTempParse parsed(body);
    const Node element0 = NodeChild(parsed.root(), 0);
    const int64_t structureSize = parsed.ok() ? parsed.root()->Length() : 0;
    if (element0.IsSet() && structureSize > 0 &&
        structureSize <= static_cast<int64_t>(body.size())) {
      firstElement = NodeContent(element0, parsed.input());
      secondElement = NodeContent(NodeChild(parsed.root(), 1), parsed.input());
      key = firstElement;
      bits = RoundedIntegerBits(firstElement);
      return;
    }
    useRaw();
    return;
  }
  // One DER primitive spanning the key (a DSA key INTEGER, for example).
  const std::string text = PrimitiveText(body);
  if (!text.empty()) {
    key = text;
    bits = static_cast<int32_t>(8 * text.size());
    if (text[0] == 0) bits -= 8;
    return;
  }
  useRaw();
}

std::string NamedCurveText(const SpkiInfo& record) {
  return NodeContent(record.curveOid, record.input);
}

}  // namespace x509
