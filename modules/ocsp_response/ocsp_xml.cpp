/*
 * Turns the decoded OCSP views into XML text. OcspXmlBasicResponse opens the frame and hands the
 * ResponseData record to OcspXmlResponseData, which writes the responder, the times and each
 * filled SingleResponse through OcspXmlSingleResponse. The frame then gets the signature
 * algorithm, the signature and at most one certificate. That certificate is rendered by the host's
 * certificate manager, reached through the FacetBlock in OcspXmlCertificates. ResponseData
 * extensions show as hex, while single-response extensions with a known OID get a decoded body.
 */
#include "modules/ocsp_response/ocsp_xml.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/core/text_stream.h"
#include "modules/pkix/extensions/extension_map.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_writer.h"
#include "modules/x509/model/certificate_model.h"

namespace ocspresp {

namespace {

using asn1::ContextConstructed;
using asn1::NodeChild;
using asn1::NodeContent;
using asn1::NodeHex;
using asn1::NodeTag;
using x509::XmlWriter;

// The single-response extension OIDs that SingleExtensionBody decodes; any other OID is shown as
// hex.
constexpr const char* kOidCertInDirSince = "1.3.36.8.3.12";
constexpr const char* kOidCertHash = "1.3.36.8.3.13";
constexpr const char* kOidReasonCode = "2.5.29.21";
constexpr const char* kOidCertificateIssuer = "2.5.29.29";

Node WithTag(const Node& node, uint16_t tag) { return NodeTag(node) == tag ? node : Node(); }

// <name val="value"/>
void Value(XmlWriter& w, const char* name, const std::string& value) {
  w.Empty(name, "val", value);
}

// The element's opening tag followed by an empty line.
void OpenBlock(XmlWriter& w, const char* name) {
  w.Open(name);
  w.stream() << '\n';
}

void CloseBlock(XmlWriter& w, const char* name) {
  w.Close(name);
  w.stream() << '\n';
}

// The Extensions SEQUENCE as a map keyed by dotted OID, over `input`.
void DecodeExtensions(const Node& extensions, const Input& input, x509::ExtensionMap& map) {
  map.DecodeExtensionMap(extensions, input);
}

void ExtensionHeader(XmlWriter& w, const std::string& oid, const x509::ExtensionEntry& entry) {
  w.Open("Ext");
  Value(w, "ExtOID", oid);
  Value(w, "Crit", entry.critical != 0 ? "1" : "0");
}

// CertHash ::= SEQUENCE { hashAlgorithm AlgorithmIdentifier,
//                         certificateHash OCTET STRING }
void CertHashBody(XmlWriter& w, const std::string& der) {
  const x509::CkroTempParse parsed(der);
  // A body that does not parse writes nothing, leaving the Ext element with only its ExtOID and
  // Crit values.
  if (!parsed.ok()) return;
  asn1::ChildCursor cursor(parsed.root());
  Node algorithm;
  Node hash;
  const bool hasAlgorithm = cursor.Required(asn1::kTagSequence, algorithm);
  // A first element that is not a SEQUENCE is stepped over, so the OCTET STRING is still sought in
  // second place; CertHashAlg is then written empty.
  if (!hasAlgorithm) cursor.Next(algorithm);
  cursor.Required(asn1::kTagOctetString, hash);
  Value(w, "CertHashAlg",
        hasAlgorithm ? asn1::OidText(NodeChild(algorithm, 0), parsed.input()) : std::string());
  Value(w, "CertHashVal", NodeHex(hash, parsed.input()));
}

// certificateIssuer ::= GeneralNames
void CertificateIssuerBody(XmlWriter& w, const std::string& der) {
  const x509::CkroTempParse parsed(der);
  if (!parsed.ok()) return;
  // Issuer is written whenever the DER parses, even when no GeneralName decodes and the element
  // stays empty.
  w.Open("Issuer");
  x509::GeneralNamesRecord names;
  if (x509::DecodeGeneralNames(names, parsed.root(), parsed.input()) && !names.names.empty()) {
    x509::WriteGNamesXml(names, w.stream());
  }
  w.Close("Issuer");
}

// The body of one single-response extension. The known bodies read the DER
// inside the extnValue OCTET STRING; any other value shows as hex.
void SingleExtensionBody(XmlWriter& w, const std::string& oid, const Node& value,
                         const Input& input) {
  const bool octets = NodeTag(value) == asn1::kTagOctetString;
  // A value that is not an OCTET STRING gets no DER. Every known-OID branch needs octets, so such
  // a value falls through to the hex branch.
  const std::string der = octets ? NodeContent(value, input) : std::string();
  if (octets && oid == kOidCertInDirSince) {
    // certInDirSince ::= GeneralizedTime
    std::string text;
    unsigned char tag = 0;
    // The reported tag is not looked at, so the text of whatever primitive the DER holds is
    // written as CertInDirSince.
    Krnl::DerPrimitiveText(der, &tag, text);
    Value(w, "CertInDirSince", text);
  } else if (octets && oid == kOidCertHash) {
    CertHashBody(w, der);
  } else if (octets && oid == kOidReasonCode) {
    // The whole encoded ENUMERATED: 0A0101 for keyCompromise.
    Value(w, "Reason", NodeHex(value, input));
  } else if (octets && oid == kOidCertificateIssuer) {
    CertificateIssuerBody(w, der);
  } else {
    Value(w, "Value", NodeHex(value, input));
  }
}

// Longest serial shown in decimal. Serial numbers are at most 20 octets; the
// conversion costs the square of the length and runs once per
// SingleResponse, so a response of many long serials must not reach it.
constexpr size_t kMaxSerialDecimalOctets = 64;

// The serial's decimal text; empty when it is not one INTEGER or is longer
// than kMaxSerialDecimalOctets (its hex is written beside it).
std::string SerialDecimal(const Node& serial, const Input& input) {
  const std::string der = asn1::NodeDer(serial, input);
  // NodeDer includes the tag and length octets, hence the +2. A 20-octet serial is 22 bytes and
  // passes; 64 content octets with a two-byte header, 66 bytes, is the longest accepted.
  if (der.empty() || der.size() > kMaxSerialDecimalOctets + 2) return {};
  Krnl::TextStream text;
  // A conversion failure also yields empty text; SerNumbHex still carries the serial.
  if (Krnl::SerialToDecimal(der, text) != KRO_OK) return {};
  return text.str();
}

}  // namespace

void OcspXmlResponseData(const OcspResponseDataRecord& record, std::ostream& out) {
  XmlWriter w(out);
  w.Open("ResponseData");
  Value(w, "Version", OcspVersionText(record));
  w.Open("ResponderID");
  // Only a constructed [2] is read as byKey. Any other tag, an unset node included, takes the
  // byName branch, which writes nothing inside ResponderID when the name does not decode.
  if (NodeTag(record.responderId) == ContextConstructed(2)) {
    // byKey [2] KeyHash
    Value(w, "KeyHash", NodeHex(NodeChild(record.responderId, 0), record.input));
  } else {
    // byName [1] Name
    const Node name = asn1::NodeConstructedChild(record.responderId, 0);
    x509::NameRecord decoded;
    if (name.IsSet() && x509::DecodeName(decoded, name, record.input)) {
      x509::WriteDNameXml(decoded, out);
    }
  }
  w.Close("ResponderID");
  Value(w, "ProducedAt", NodeContent(record.producedAt, record.input));
  const int32_t total = OcspResponseCount(record);
  // RespTotal counts every element of responses, so it can exceed the number of SingleResponse
  // blocks written when some elements are not constructed.
  Value(w, "RespTotal", std::to_string(total));
  if (total > 0) {
    OpenBlock(w, "Responses");
    for (int32_t i = 0; i < total; ++i) {
      const OcspSingleResponseView single = OcspSingleResponse(record, i);
      if (single.filled) OcspXmlSingleResponse(single, out);
    }
    out << '\n';
    CloseBlock(w, "Responses");
  }
  if (asn1::NodeElementCount(record.responseExtensions) > 0) {
    out << '\n';
    OpenBlock(w, "Exts");
    x509::ExtensionMap map;
    DecodeExtensions(record.responseExtensions, record.input, map);
    // ResponseData extensions show only the hex of their value; no body is decoded for them,
    // unlike single-response extensions.
    for (const auto& [oid, entry] : map.entries) {
      ExtensionHeader(w, oid, entry);
      Value(w, "Value", NodeHex(entry.value, record.input));
      w.Close("Ext");
    }
    out << '\n';
    CloseBlock(w, "Exts");
  }
  CloseBlock(w, "ResponseData");
}

// Writes one SingleResponse; OcspXmlResponseData passes only filled views.
void OcspXmlSingleResponse(const OcspSingleResponseView& view, std::ostream& out) {
  XmlWriter w(out);
  OpenBlock(w, "SingleResponse");
  OpenBlock(w, "CertID");
  const OcspCertIdParts id = OcspCertIdOf(view);
  Value(w, "HashAlg", id.hashAlgorithm);
  Value(w, "IssrNameHash", Krnl::HexText(id.issuerNameHash));
  Value(w, "IssrKeyHash", Krnl::HexText(id.issuerKeyHash));
  Value(w, "SerNumb", SerialDecimal(id.serialNode, view.input));
  Value(w, "SerNumbHex", Krnl::HexText(id.serialNumber));
  CloseBlock(w, "CertID");
  OpenBlock(w, "CertStatus");
  // IsGood holds the status code itself, so "0" is good, "1" revoked and "2" unknown; an
  // unrecognised status leaves CertStatus empty.
  switch (OcspCertStatus(view)) {
    case 0:
      Value(w, "IsGood", "0");
      break;
    case 1: {
      Value(w, "IsGood", "1");
      OpenBlock(w, "RevokInfo");
      Value(w, "ExpTime", NodeContent(OcspRevocationTime(view), view.input));
      // Reason is written only for a code with a name, so an absent reason or code 7 leaves
      // RevokInfo with ExpTime alone.
      const std::string reason = OcspReasonName(view);
      if (!reason.empty()) Value(w, "Reason", reason);
      CloseBlock(w, "RevokInfo");
      break;
    }
    case 2:
      Value(w, "IsGood", "2");
      break;
    default:
      break;
  }
  CloseBlock(w, "CertStatus");
  Value(w, "ThisUpdate", NodeContent(view.thisUpdate, view.input));
  // ThisUpdate is written even when its node is unset, while NextUpdate appears only when present.
  if (view.nextUpdate.IsSet()) Value(w, "NextUpdate", NodeContent(view.nextUpdate, view.input));
  if (asn1::NodeElementCount(view.singleExtensions) > 0) {
    w.Open("Exts");
    x509::ExtensionMap map;
    DecodeExtensions(view.singleExtensions, view.input, map);
    for (const auto& [oid, entry] : map.entries) {
      ExtensionHeader(w, oid, entry);
      SingleExtensionBody(w, oid, entry.value, view.input);
      w.Close("Ext");
    }
    w.Close("Exts");
  }
  CloseBlock(w, "SingleResponse");
}

void OcspXmlBasicResponse(const OcspBasicResponseView& view, std::ostream& out,
                          const Krnl::FacetBlock* facetBlock) {
  // Without the BasicOCSPResponse node nothing is written, not even the frame.
  if (!view.basicResponse.IsSet()) return;
  XmlWriter w(out);
  OpenBlock(w, "BasicOCSPResponse");
  if (view.responseData.IsSet()) OcspXmlResponseData(*view.responseData, out);
  // signatureAlgorithm AlgorithmIdentifier, signature BIT STRING
  const Node algorithm = WithTag(NodeChild(view.basicResponse, 1), asn1::kTagSequence);
  Value(w, "ExtSigAlg", asn1::OidText(NodeChild(algorithm, 0), view.basicInput));
  const Node signature = WithTag(NodeChild(view.basicResponse, 2), asn1::kTagBitString);
  Value(w, "ExtSigDigest", NodeHex(signature, view.basicInput));
  // certs [0] EXPLICIT SEQUENCE OF Certificate: only the first is rendered.
  const Node certs = WithTag(NodeChild(view.basicResponse, 3), ContextConstructed(0));
  const Node list = WithTag(NodeChild(certs, 0), asn1::kTagSequence);
  const Node first = NodeChild(list, 0);
  if (first.IsSet()) {
    // A model that does not build skips the host call. Any host status other than KRO_E_NO_MEMORY,
    // KRO_E_UNAVAILABLE included, just leaves the certificate out.
    x509::CertificateModel model;
    // A certificate the host cannot render is left out; one it could not
    // render for want of memory fails the whole text.
    if (model.BuildCertificateModel(&first, &view.basicInput) &&
        OcspXmlCertificates(out, model, facetBlock) == KRO_E_NO_MEMORY) {
      // The exception leaves the BasicOCSPResponse element unclosed in `out`, so whoever catches
      // it has only partial text.
      throw std::bad_alloc();
    }
  }
  CloseBlock(w, "BasicOCSPResponse");
}

kroStatus OcspXmlCertificates(std::ostream& out, const x509::CertificateModel& model,
                              const Krnl::FacetBlock* facetBlock) {
  Krnl::CertManagerTable* table = Krnl::CertManagerTableOf(facetBlock);
  if (table == nullptr) return KRO_E_UNAVAILABLE;
  const auto open = reinterpret_cast<Krnl::CertManagerOpenFn>(table[Krnl::kCertManagerOpenSlot]);
  const auto render =
      reinterpret_cast<Krnl::CertManagerRenderFn>(table[Krnl::kCertManagerRenderSlot]);
  const auto close =
      reinterpret_cast<Krnl::CertManagerCloseFn>(table[Krnl::kCertManagerCloseSlot]);
  // No table, or any of the three slots empty, ends with KRO_E_UNAVAILABLE before anything is
  // opened.
  if (open == nullptr || render == nullptr || close == nullptr) return KRO_E_UNAVAILABLE;
  const std::string der = NodeContent(model.certificate, model.input);
  Krnl::HostWord handle = nullptr;
  // A failed open returns KRO_E_UNAVAILABLE, not the host's own status, and there is no handle to
  // close.
  if (open(Krnl::kCertManagerProvider, Krnl::kCertManagerFormat, &handle) != KRO_OK) {
    return KRO_E_UNAVAILABLE;
  }
  // The unique_ptr below takes over whatever pointer render leaves here, so text is freed even
  // when render fails.
  char* text = nullptr;
  int32_t textLength = 0;
  const kroStatus status =
      render(handle, der.data(), static_cast<int32_t>(der.size()), &text, &textLength);
  // The handle is closed right after rendering and before any text is written, so each successful
  // open is closed exactly once.
  close(handle);
  // Released however the write ends.
  const std::unique_ptr<char, decltype(&std::free)> held(text, &std::free);
  // The host's text goes in as it comes; a negative length is no text.
  if (status == KRO_OK && held != nullptr && textLength > 0) out.write(held.get(), textLength);
  // The render status is returned even when nothing was written, so KRO_OK with zero length counts
  // as success with no text.
  return status;
}

}  // namespace ocspresp
