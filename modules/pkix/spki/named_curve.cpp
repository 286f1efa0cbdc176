#include "modules/pkix/spki/named_curve.h"

#include <cryptopp/asn.h>
#include <cryptopp/filters.h>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/tags.h"
#include "modules/pkix/spki/prime_curve_table.h"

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
// ends the process. Prime curves, which certificates use, therefore come
// from the table written in the build (prime_curve_table.h); binary curves
// keep the library's encoder.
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
  // Prime curves, which certificates use, come from the table written in
  // the build: setting a curve up in the library allocates as it goes, and
  // a failed allocation there leaves its blocks released twice. The
  // binary-field table is asked only for an OID the prime table lacks.
  for (size_t i = 0; i < kPrimeCurveCount; ++i) {
    if (kPrimeCurves[i].oid == dottedOid) return std::string(kPrimeCurves[i].parameters);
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
