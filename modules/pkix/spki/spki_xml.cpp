#include "modules/pkix/spki/spki_xml.h"

#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/xml/xml_text.h"
#include "modules/pkix/xml/xml_writer.h"
#include "modules/pkix/spki/ec_params.h"
#include "modules/pkix/spki/named_curve.h"

namespace x509 {
namespace {

using Krnl::HexText;

// The octets after the first one (the unused-bits count or a sign octet).
std::string DropFirst(const std::string& bytes) {
  return bytes.empty() ? std::string() : bytes.substr(1);
}

void Item(std::ostream& out, const char* key, const std::string& value) {
  XmlWriter(out).Item(key, value);
}

void Open(std::ostream& out, const std::string& algorithm) {
  XmlWriter xml(out);
  xml.Open("SubjPubKeyInfo");
  xml.Empty("Alg", "val", algorithm);
  xml.Open("Items");
}

void Close(std::ostream& out) {
  XmlWriter xml(out);
  xml.Close("Items");
  xml.Close("SubjPubKeyInfo");
}

void WriteSpki(const SpkiInfo& record, std::ostream& out, bool expandNamedCurve) {
  const Input& input = record.input;
  // Card-verifiable key (no BIT STRING): the whole element in hex.
  if (!record.publicKey.IsSet()) {
    if (!record.spki.IsSet()) return;
    const std::string hex = HexText(NodeDer(record.spki, input));
    Open(out, "OID");
    Item(out, "OID", "");
    Item(out, "Key", hex);
    Item(out, "Lng", std::to_string(hex.size()));
    Close(out);
    return;
  }

  const std::string algorithm = NodeContent(record.algOid, input);
  const bool ec = NodeIsOid(record.algOid) && algorithm == kOidEcPublicKey;
  const std::string keyContent = NodeContent(record.publicKey, input);

  // Named curve: written in the explicit form when the library knows it.
  if (ec && record.curveOid.IsSet()) {
    if (expandNamedCurve) {
      const std::string expanded = ExpandNamedCurve(record);
      if (!expanded.empty()) {
        const CkroTempParse parsed(expanded);
        SpkiInfo explicitKey;
        if (parsed.ok() && DecodeSpkiInfo(explicitKey, parsed.root(), parsed.input())) {
          WriteSpki(explicitKey, out, false);
          return;
        }
      }
    }
    if (keyContent.empty()) return;
    Open(out, algorithm);
    Item(out, "OID", NamedCurveText(record));
    Item(out, "Key", HexText(DropFirst(keyContent)));
    Item(out, "Lng", "0");
    Close(out);
    return;
  }

  if (ec) {
    int32_t bits = 0;
    EcParameterTexts texts;
    if (DecodeEcParameters(record, bits, texts)) {
      // Explicit parameters: the key and its length from the order.
      if (keyContent.empty()) return;
      Open(out, algorithm);
      Item(out, "Key", HexText(DropFirst(keyContent)));
      Item(out, "Lng", std::to_string(bits));
      Close(out);
      return;
    }
    // Parameters absent, NULL or incomplete: what the decoding got.
    Open(out, algorithm);
    Item(out, "Version", HexText(texts.version));
    Item(out, "OID", texts.fieldType);
    Item(out, "FieldID", HexText(texts.prime));
    Item(out, "A", HexText(texts.a));
    Item(out, "B", HexText(texts.b));
    Item(out, "Base", HexText(texts.base));
    Item(out, "Order", HexText(texts.order));
    Item(out, "Cofactor", HexText(texts.cofactor));
    Item(out, "Key", "");
    Item(out, "Lng", std::to_string(bits));
    Close(out);
    return;
  }

  // Any other algorithm: RSA modulus and exponent, or the key octets.
  std::string key;
  std::string first;
  std::string second;
  int32_t bits = 0;
  bool raw = false;
  DescribePublicKey(record, key, bits, first, second, &raw);
  std::string keyText;
  if (!first.empty()) {
    keyText = HexText(DropFirst(first));
  } else if (raw) {
    keyText = HexText(key);  // raw key octets have no sign octet to drop
  } else if (!key.empty()) {
    keyText = HexText(DropFirst(key));
  }
  Open(out, algorithm);
  Item(out, "Key", keyText);
  Item(out, "Par", HexText(second));
  Item(out, "Lng", std::to_string(bits));
  Close(out);
}

}  // namespace

void WriteSpkiXml(const SpkiInfo& record, std::ostream& out) { WriteSpki(record, out, true); }

}  // namespace x509
