#include "modules/pkix/spki/named_curve.h"

#include <cryptopp/asn.h>
#include <cryptopp/filters.h>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/tags.h"

namespace x509 {
namespace {

// prime-field (ANSI X9.62), the fieldType of a prime curve's FieldID.
constexpr const char* kOidPrimeField = "1.2.840.10045.1.1";

// Dotted text to a library OID: at least two decimal arcs of at most 32 bits.
bool ParseDottedOid(const std::string& dotted, CryptoPP::OID& oid) {
  std::vector<CryptoPP::word32> arcs;
  uint64_t arc = 0;
  bool digits = false;
  for (const char c : dotted) {
    if (c == '.') {
      if (!digits) return false;
      arcs.push_back(static_cast<CryptoPP::word32>(arc));
      arc = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      arc = arc * 10 + static_cast<uint64_t>(c - '0');
      if (arc > 0xFFFFFFFFu) return false;
      digits = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  arcs.push_back(static_cast<CryptoPP::word32>(arc));
  if (arcs.size() < 2) return false;
  oid = CryptoPP::OID(arcs[0]);
  for (size_t i = 1; i < arcs.size(); ++i) oid += arcs[i];
  return true;
}

// A failed allocation is no unknown curve: std::bad_alloc goes on to the
// caller, and only the library's own exceptions are taken for an OID it
// does not know.
template <typename Curve>
kroStatus LoadCurve(CryptoPP::DL_GroupParameters_EC<Curve>& params, const std::string& dotted) {
  CryptoPP::OID oid;
  if (!ParseDottedOid(dotted, oid)) return KRO_E_INVALID_ARG;
  try {
    params.Initialize(oid);
  } catch (const CryptoPP::Exception&) {
    return KRO_E_INVALID_ARG;  // not in the library's table of named curves
  }
  return KRO_OK;
}

// The library's DER encoders finish an encoding in their destructors: where
// an exception (a failed allocation) interrupts one, the destructor encodes
// again while the exception unwinds, and a second failed allocation there
// ends the process. Prime curves, which certificates use, are therefore
// spelled out here from the library's values; binary curves keep the
// library's encoder.
std::string EncodeExplicit(CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N>& params) {
  std::string der;
  try {
    params.SetEncodeAsOID(false);
    params.SetPointCompression(false);
    CryptoPP::StringSink sink(der);
    params.DEREncode(sink);
  } catch (const CryptoPP::Exception&) {
    der.clear();
  }
  return der;
}

// `value` in `size` big-endian octets (Signedness as the DER value needs).
std::string Octets(const CryptoPP::Integer& value, size_t size,
                   CryptoPP::Integer::Signedness signedness) {
  std::string out(size, '\0');
  value.Encode(reinterpret_cast<CryptoPP::byte*>(out.data()), out.size(), signedness);
  return out;
}

asn1::AObjRef Integer(const CryptoPP::Integer& value) {
  return asn1::MakeObjFull(
      asn1::kTagInteger,
      Octets(value, value.MinEncodedSize(CryptoPP::Integer::SIGNED), CryptoPP::Integer::SIGNED));
}

// ECParameters of a prime curve as the library encodes them (SEC 1, C.2):
//   SEQUENCE { version 1, SEQUENCE { prime-field, p }, SEQUENCE { a, b },
//              base point uncompressed, order, cofactor }
// a and b as OCTET STRINGs of the field's element size.
std::string EncodeExplicit(const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& params) {
  const CryptoPP::ECP& curve = params.GetCurve();
  const size_t elementSize = curve.GetField().MaxElementByteLength();
  const asn1::AObjRef field = asn1::MakeCObj(asn1::kTagSequence, 0, 0);
  field->AddChild(asn1::MakeOidObj(asn1::kTagOid, kOidPrimeField));
  field->AddChild(Integer(curve.GetField().GetModulus()));
  const asn1::AObjRef coefficients = asn1::MakeCObj(asn1::kTagSequence, 0, 0);
  for (const CryptoPP::Integer* c : {&curve.GetA(), &curve.GetB()}) {
    coefficients->AddChild(asn1::MakeObjFull(asn1::kTagOctetString,
                                             Octets(*c, elementSize, CryptoPP::Integer::UNSIGNED)));
  }
  std::string base(curve.EncodedPointSize(false), '\0');
  curve.EncodePoint(reinterpret_cast<CryptoPP::byte*>(base.data()), params.GetSubgroupGenerator(),
                    false);
  const asn1::AObjRef parameters = asn1::MakeCObj(asn1::kTagSequence, 0, 0);
  parameters->AddChild(Integer(CryptoPP::Integer::One()));
  parameters->AddChild(field);
  parameters->AddChild(coefficients);
  parameters->AddChild(asn1::MakeObjFull(asn1::kTagOctetString, std::move(base)));
  parameters->AddChild(Integer(params.GetSubgroupOrder()));
  const CryptoPP::Integer cofactor = params.GetCofactor();
  if (cofactor.NotZero()) parameters->AddChild(Integer(cofactor));
  return asn1::EncodeToString(*parameters, std::string());
}

}  // namespace

kroStatus LoadPrimeCurve(CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& params,
                         const std::string& dottedOid) {
  return LoadCurve(params, dottedOid);
}

kroStatus LoadBinaryCurve(CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N>& params,
                          const std::string& dottedOid) {
  return LoadCurve(params, dottedOid);
}

std::string ExplicitCurveParameters(const std::string& dottedOid) {
  // The binary-field table is asked only when the prime-field table does not
  // know the OID. A failed allocation on the prime path (std::bad_alloc) ends
  // the expansion there: the library's objects it touched may hold blocks
  // already released, and a second curve family would only add to it.
  {
    CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> prime;
    if (LoadPrimeCurve(prime, dottedOid) == KRO_OK) return EncodeExplicit(prime);
  }
  CryptoPP::DL_GroupParameters_EC<CryptoPP::EC2N> binary;
  if (LoadBinaryCurve(binary, dottedOid) == KRO_OK) return EncodeExplicit(binary);
  return {};
}

// SEQUENCE { SEQUENCE { ecPublicKey, explicit ECParameters }, subjectPublicKey }
std::string ExpandNamedCurve(const SpkiInfo& record) {
  if (!NodeIsOid(record.algOid) || NodeContent(record.algOid, record.input) != kOidEcPublicKey ||
      !record.curveOid.IsSet() || !record.publicKey.IsSet() || !record.input.IsSet()) {
    return {};
  }
  std::string parameters = ExplicitCurveParameters(NodeContent(record.curveOid, record.input));
  if (parameters.empty()) return {};
  const asn1::AObjRef algorithm = asn1::MakeCObj(0x30, 0, 0);
  algorithm->AddChild(asn1::MakeOidObj(0x06, kOidEcPublicKey));
  algorithm->AddChild(asn1::MakeObjVerbatim(std::move(parameters)));
  const asn1::AObjRef spki = asn1::MakeCObj(0x30, 0, 0);
  spki->AddChild(algorithm);
  spki->AddChild(record.publicKey);
  return asn1::EncodeToString(*spki, *record.input);
}

}  // namespace x509
