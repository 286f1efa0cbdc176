#include "modules/pkix/spki/named_curve.h"

#include <cryptopp/asn.h>
#include <cryptopp/filters.h>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/obj_nodes.h"

namespace x509 {
namespace {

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

template <typename Curve>
std::string EncodeExplicit(CryptoPP::DL_GroupParameters_EC<Curve>& params) {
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
  CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> prime;
  if (LoadPrimeCurve(prime, dottedOid) == KRO_OK) {
    std::string der = EncodeExplicit(prime);
    if (!der.empty()) return der;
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
