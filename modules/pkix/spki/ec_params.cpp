/*
 * Reads explicit elliptic-curve domain parameters from a decoded SubjectPublicKeyInfo by child
 * position, and derives a key size in bits from the curve order's length and first two octets. The
 * structured DecodeEcParameters does the reading; the many-argument overload only moves its texts
 * out into separate strings.
 */
#include "modules/pkix/spki/ec_params.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"

namespace x509 {

int32_t EcKeyBitsFromOrder(const std::string& order) {
  // A bit count must fit a signed 32-bit value with room for the adjustments.
  if (order.size() > kMaxCountedKeyOctets) return 0;
  // The bit count is first the order's length times eight; the checks below adjust it by its
  // leading octets. A 32-octet order starting 0xFF matches none of them and stays 256; a 30-octet
  // order starting 00 80 gives n = 240 and returns 233.
  const int32_t n = static_cast<int32_t>(8 * order.size());
  // Missing octets match no fixed value.
  const int c0 = order.size() > 0 ? static_cast<unsigned char>(order[0]) : -1;
  const int c1 = order.size() > 1 ? static_cast<unsigned char>(order[1]) : -1;
  if (n == 240 && c0 == 0x00 && c1 == 0x80) return 233;
  if (n == 288 && c0 == 0x01 && c1 == 0xFF) return 283;
  if ((n == 200 || n == 416 || n == 240) && c0 == 0x01 && c1 == 0x00) return n - 7;
  if (n == 528 && c0 == 0x01 && c1 == 0xFF) return 521;
  if (n == 408 && c0 == 0x7F) return 409;
  // Checked in order, so the fixed-length cases above win over these prefix rules. A 21-octet
  // order starting 01 00 that matches none of them gives 168 + 8 = 176.
  if (c0 == 0x01 && (c1 == 0x00 || c1 == 0x01)) return n + 8;
  if (c0 == 0x01) return n - 1;
  if (c0 == 0x03 && c1 == 0x40) return n + 7;
  if (c0 == 0x03) return n - 5;
  if (c0 == 0x7F && c1 == 0xFF) return n - 1;
  if (c0 == 0x7F) return n + 1;
  if (c0 == 0x40 || c0 == 0x20 || c0 == 0x15 || c0 == 0x0C) return n - 1;
  if (c0 == 0x02 || c0 == 0x04) return n - 5;
  // A leading zero octet is a sign octet and is not counted.
  if (c0 == 0x00) return n - 8;
  return n;
}

bool DecodeEcParameters(const SpkiInfo& record, int32_t& bits, EcParameterTexts& texts) {
  const Input& input = record.input;
  // Only the EC public key algorithm with constructed parameters is read.
  if (!NodeIsOid(record.algOid) || NodeContent(record.algOid, input) != kOidEcPublicKey ||
      !NodeIsConstructed(record.ecParams)) {
    return false;
  }
  const Node& params = record.ecParams;
  const Node version = NodeChild(params, 0);
  // Each missing child returns false at once, leaving bits unchanged and texts filled only up to
  // that point.
  if (!version.IsSet()) return false;
  texts.version = NodeContent(version, input);

  const Node fieldId = NodeChild(params, 1);
  const Node fieldType = NodeChild(fieldId, 0);
  if (!fieldType.IsSet()) return false;
  texts.fieldType = NodeContent(fieldType, input);
  const Node prime = NodeChild(fieldId, 1);
  if (!prime.IsSet()) return false;
  const std::string primeContent = NodeContent(prime, input);
  // The first content octet of the prime is dropped; an empty prime stays empty.
  texts.prime = primeContent.empty() ? std::string() : primeContent.substr(1);

  const Node curve = NodeChild(params, 2);
  const Node a = NodeChild(curve, 0);
  const Node b = NodeChild(curve, 1);
  if (!a.IsSet() || !b.IsSet()) return false;
  texts.a = NodeContent(a, input);
  texts.b = NodeContent(b, input);
  const Node base = NodeChild(params, 3);
  if (!base.IsSet()) return false;
  texts.base = NodeContent(base, input);
  const Node order = NodeChild(params, 4);
  if (!order.IsSet()) return false;
  texts.order = NodeContent(order, input);

  // bits is set only once every required child has been read.
  bits = EcKeyBitsFromOrder(texts.order);

  const Node cofactor = NodeChild(params, 5);
  // An absent cofactor is reported as the single octet 01.
  texts.cofactor = cofactor.IsSet() ? NodeContent(cofactor, input) : std::string(1, '\x01');
  return true;
}

bool DecodeEcParameters(const SpkiInfo& record, int32_t& bits, std::string& version,
                        std::string& fieldType, std::string& prime, std::string& a, std::string& b,
                        std::string& base, std::string& order, std::string& cofactor) {
  EcParameterTexts texts;
  const bool ok = DecodeEcParameters(record, bits, texts);
  // The texts are moved out whatever ok is, so a failure hands back partly filled or empty
  // strings.
  version = std::move(texts.version);
  fieldType = std::move(texts.fieldType);
  prime = std::move(texts.prime);
  a = std::move(texts.a);
  b = std::move(texts.b);
  base = std::move(texts.base);
  order = std::move(texts.order);
  cofactor = std::move(texts.cofactor);
  return ok;
}

}  // namespace x509
