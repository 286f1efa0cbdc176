/*
 * Renders the bodies of qualified-certificate extensions as XML fragments built from Item
 * elements, reading parsed ASN.1 nodes together with their input bytes. Each Write function takes
 * a node, or already decoded text, and appends its own wrapper and items to the stream.
 * IntegerDecimal converts INTEGER content octets to decimal for the monetary and retention values.
 * Missing children are skipped rather than reported, so a malformed body yields fewer items, not
 * an error.
 */
#include "modules/x509/extensions/qualified_ext.h"

#include <cryptopp/integer.h>

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "kernel/asn1/aobj.h"
#include "kernel/input/asn_text_xml.h"
#include "kernel/input/text_codecs.h"
#include "modules/x509/model/node_access.h"
#include "modules/x509/names/name_xml.h"
#include "modules/x509/names/names.h"
#include "modules/x509/names/node_read.h"
#include "modules/x509/names/xml_text.h"

namespace x509 {
namespace {

constexpr uint16_t kTagInteger = 0x02;
constexpr uint16_t kTagCountry = 0xA1;
constexpr uint16_t kTagTypeOfSubstitution = 0xA2;
constexpr uint16_t kTagSigningFor = 0xA3;

constexpr const char* kOidQcLimitValue = "0.4.0.1862.1.2";
constexpr const char* kOidQcRetentionPeriod = "0.4.0.1862.1.3";

// The key and value are written as given; callers escape values themselves or pass decimal digits.
void Item(std::ostream& out, const char* key, const std::string& value) {
  out << "<Item key=\"" << key << "\" val=\"" << value << "\"/>\n";
}

// `<tag>`, `<Items>`, the Attr item of the element's first element,
// `</Items>`, `</tag>`.
void AttrBlock(std::ostream& out, const char* tag, const Node& element, const Input& input) {
  // Only the element's first child is shown; without one, the Items block is empty.
  out << '<' << tag << ">\n<Items>\n";
  const Node value = NodeChild(element, 0);
  if (value.IsSet()) Item(out, "Attr", XmlEscapeText(NodeContent(value, input)));
  out << "</Items>\n</" << tag << ">\n";
}

}  // namespace

std::string IntegerDecimal(const std::string& content) {
  // The conversion costs the square of the length; real values are short.
  if (content.empty() || content.size() > Krnl::kMaxDecimalIntegerOctets) return {};
  try {
    // The content is read as signed two's complement: FF gives -1, 00 80 gives 128, and 01 00
    // gives 256.
    const CryptoPP::Integer value(reinterpret_cast<const CryptoPP::byte*>(content.data()),
                                  content.size(), CryptoPP::Integer::SIGNED);
    std::ostringstream text;
    // The classic locale keeps the digits free of grouping separators, whatever the global locale
    // is.
    text.imbue(std::locale::classic());
    text << std::dec << value;
    std::string decimal = std::move(text).str();
    if (!decimal.empty() && decimal.back() == '.') decimal.pop_back();  // base suffix
    return decimal;
  } catch (const CryptoPP::Exception&) {
    return {};
  }
}

void WriteQcStatementsBody(const Node& root, const Input& input, std::ostream& out) {
  if (!root.IsSet()) return;
  out << "<Messages>\n";
  if (const asn1::AObjList* statements = NodeElements(root)) {
    for (const Node& statement : *statements) {
      out << "<Items>\n";
      // The statement's first child is its OID. NodeContent yields it as dotted text, which the
      // comparisons below rely on.
      const std::string id = NodeContent(NodeChild(statement, 0), input);
      Item(out, "OID", XmlEscapeText(id));
      if (id == kOidQcLimitValue) {
        // MonetaryValue ::= SEQUENCE { currency CHOICE { alphabetic
        //   PrintableString, numeric INTEGER }, amount INTEGER, exponent INTEGER }
        const Node info = NodeChild(statement, 1);
        const Node currency = NodeChild(info, 0);
        if (currency.IsSet()) {
          const std::string content = NodeContent(currency, input);
          // A numeric currency is shown in decimal, and an alphabetic one as escaped text.
          Item(out, "CurrencyCode",
               currency->Tag() == kTagInteger ? IntegerDecimal(content) : XmlEscapeText(content));
        }
        const Node amount = NodeChild(info, 1);
        if (amount.IsSet()) Item(out, "Amount", IntegerDecimal(NodeContent(amount, input)));
        const Node exponent = NodeChild(info, 2);
        if (exponent.IsSet()) Item(out, "Exponent", IntegerDecimal(NodeContent(exponent, input)));
      } else if (id == kOidQcRetentionPeriod) {
        const Node period = NodeChild(statement, 1);
        if (period.IsSet()) Item(out, "Period", IntegerDecimal(NodeContent(period, input)));
      }
      out << "</Items>\n";
    }
  }
  out << "</Messages>\n";
}

void WriteMonetaryLimitBody(const Node& root, const Input& input, std::ostream& out) {
  // Nothing is written, not even Items, unless root has elements.
  if (NodeElements(root) == nullptr) return;
  out << "<Items>\n";
  const Node currency = NodeChild(root, 0);
  if (currency.IsSet()) Item(out, "Currency", XmlEscapeText(NodeContent(currency, input)));
  const std::string amount = IntegerDecimal(NodeContent(NodeChild(root, 1), input));
  const std::string exponent = IntegerDecimal(NodeContent(NodeChild(root, 2), input));
  // The Limit item appears only when both integers decode. Example: amount 03 E8 (1000) with
  // exponent 02 gives 100000; amount 05 with exponent 06 gives 5e+06.
  if (!amount.empty() && !exponent.empty()) {
    // Double precision, printed like %g (six significant digits).
    const double limit = std::strtod(amount.c_str(), nullptr) *
                         std::pow(10.0, std::strtod(exponent.c_str(), nullptr));
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << limit;
    Item(out, "Limit", text.str());
  }
  out << "</Items>\n";
}

void WriteProcurationBody(const Node& root, const Input& input, std::ostream& out) {
  out << "<Procuration>\n";
  if (const asn1::AObjList* elements = NodeElements(root)) {
    for (const Node& element : *elements) {
      // Only the three context tags are shown; other elements are skipped.
      switch (NodeTag(element)) {
        case kTagCountry:
          AttrBlock(out, "Country", element, input);
          break;
        case kTagTypeOfSubstitution:
          AttrBlock(out, "TypeOfSubstitution", element, input);
          break;
        case kTagSigningFor: {
          out << "<SigningFor>\n";
          GeneralNameRecord name;
          // If the GeneralName fails to decode, an empty SigningFor element is still written.
          if (DecodeGeneralName(name, NodeChild(element, 0), input)) WriteGNameXml(name, out);
          out << "</SigningFor>\n";
          break;
        }
        default:
          break;
      }
    }
  }
  out << "</Procuration>\n";
}

void WriteDateOfGenerationBody(const std::string& text, std::ostream& out) {
  Item(out, "Date", XmlEscapeText(text));
}

void WriteAttrTextBody(unsigned char tag, const std::string& text, std::ostream& out) {
  std::string display;
  // When the tag-based conversion fails, the raw text is escaped instead. Either result then
  // passes through XmlSafeDisplay.
  if (Krnl::AsnTextToXml(tag, text, display) != KRO_OK) display = XmlEscapeText(text);
  Item(out, "Attr", XmlSafeDisplay(display));
}

void WriteRawAttrBody(const std::string& text, std::ostream& out) {
  Item(out, "Attr", XmlEscapeText(text));
}

void WriteLastElementAttrBody(const Node& root, const Input& input, std::ostream& out) {
  // Only the last child is shown; a root without children writes nothing.
  const Node last = NodeLastChild(root);
  if (!last.IsSet()) return;
  Item(out, "Attr", XmlSafeDisplay(NodeDisplay(last, input)));
}

void WriteValidityModelBody(const Node& root, const Input& input, std::ostream& out) {
  const asn1::AObjList* elements = NodeElements(root);
  if (elements == nullptr) return;
  out << "<Items>\n";
  for (const Node& element : *elements) {
    // OID elements are shown as dotted text, and every other element as hex.
    if (NodeIsOid(element)) {
      Item(out, "OID", XmlEscapeText(NodeContent(element, input)));
    } else {
      Item(out, "Message", NodeHex(element, input));
    }
  }
  out << "</Items>\n";
}

}  // namespace x509
