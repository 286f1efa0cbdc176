/*
 * Writes the XML bodies of qualified-certificate statements and attributes: QC statements, a
 * monetary limit, procuration, validity model and several single-value attributes. Each body reads
 * the parsed tree directly, with no intermediate record. It picks elements by position or by
 * context tag and leaves out whatever is absent. INTEGER contents are shown through
 * IntegerDecimal, which turns to hex for long contents. The monetary limit also computes a
 * floating-point value from the decimal texts.
 */
#include "modules/pkix/extensions/qualified_ext.h"

#include <cmath>
#include <cstdlib>
#include <locale>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/asn_text_xml.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/core/decimal_text.h"
#include "kernel/core/text_stream.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/xml/xml_text.h"
#include "modules/pkix/xml/xml_writer.h"

namespace x509 {
namespace {

// ProcurationSyntax: country [1], typeOfSubstitution [2], signingFor [3].
constexpr uint16_t kTagCountry = asn1::ContextConstructed(1);
constexpr uint16_t kTagTypeOfSubstitution = asn1::ContextConstructed(2);
constexpr uint16_t kTagSigningFor = asn1::ContextConstructed(3);

constexpr const char* kOidQcLimitValue = "0.4.0.1862.1.2";
constexpr const char* kOidQcRetentionPeriod = "0.4.0.1862.1.3";

void Item(std::ostream& out, const char* key, const std::string& value) {
  XmlWriter(out).Item(key, value);
}

// `<tag>`, `<Items>`, the Attr item of the element's first element,
// `</Items>`, `</tag>`.
void AttrBlock(std::ostream& out, const char* tag, const Node& element, const Input& input) {
  // The element is an explicit tag wrapper, and only its first child's content is shown; a wrapper
  // with no child gives an empty Items.
  XmlWriter xml(out);
  xml.Open(tag);
  xml.Open("Items");
  const Node value = NodeChild(element, 0);
  if (value.IsSet()) Item(out, "Attr", NodeContent(value, input));
  xml.Close("Items");
  xml.Close(tag);
}

}  // namespace

// Empty content gives empty text, which WriteMonetaryLimitBody treats as no value.
std::string IntegerDecimal(const std::string& content) {
  if (content.empty()) return {};
  // The conversion costs the square of the length; real values are short.
  // A longer one is shown as hex, which costs its length.
  if (content.size() > kMaxDecimalOctets) {
    std::string hex;
    Krnl::HexEncode(content, hex);
    return hex;
  }
  // The kernel's own conversion, not the big-integer library's: its
  // arithmetic resizes blocks by releasing them before it allocates, and a
  // failed allocation there releases them twice.
  return Krnl::SignedOctetsToDecimal(content);
}

// An empty root writes nothing, but a root without elements writes an empty Messages. Each
// statement gets one Items block with its OID. Only the limit-value and retention-period
// statements add fields; others show just the OID.
void WriteQcStatementsBody(const Node& root, const Input& input, std::ostream& out) {
  if (!root.IsSet()) return;
  XmlWriter(out).Open("Messages");
  if (const asn1::AObjList* statements = NodeElements(root)) {
    for (const Node& statement : *statements) {
      XmlWriter(out).Open("Items");
      const std::string id = NodeContent(NodeChild(statement, 0), input);
      Item(out, "OID", id);
      if (id == kOidQcLimitValue) {
        // MonetaryValue ::= SEQUENCE { currency CHOICE { alphabetic
        //   PrintableString, numeric INTEGER }, amount INTEGER, exponent INTEGER }
        const Node info = NodeChild(statement, 1);
        const Node currency = NodeChild(info, 0);
        if (currency.IsSet()) {
          const std::string content = NodeContent(currency, input);
          // A numeric currency is shown as decimal, an alphabetic one as its raw content.
          Item(out, "CurrencyCode",
               currency->Tag() == asn1::kTagInteger ? IntegerDecimal(content) : content);
        }
        const Node amount = NodeChild(info, 1);
        if (amount.IsSet()) Item(out, "Amount", IntegerDecimal(NodeContent(amount, input)));
        const Node exponent = NodeChild(info, 2);
        if (exponent.IsSet()) Item(out, "Exponent", IntegerDecimal(NodeContent(exponent, input)));
      } else if (id == kOidQcRetentionPeriod) {
        const Node period = NodeChild(statement, 1);
        if (period.IsSet()) Item(out, "Period", IntegerDecimal(NodeContent(period, input)));
      }
      XmlWriter(out).Close("Items");
    }
  }
  XmlWriter(out).Close("Messages");
}

void WriteMonetaryLimitBody(const Node& root, const Input& input, std::ostream& out) {
  // No output unless the root has an element list. Currency is shown as raw content whatever its
  // type, unlike in WriteQcStatementsBody.
  if (NodeElements(root) == nullptr) return;
  XmlWriter(out).Open("Items");
  const Node currency = NodeChild(root, 0);
  if (currency.IsSet()) Item(out, "Currency", NodeContent(currency, input));
  const std::string amountContent = NodeContent(NodeChild(root, 1), input);
  const std::string exponentContent = NodeContent(NodeChild(root, 2), input);
  const std::string amount = IntegerDecimal(amountContent);
  const std::string exponent = IntegerDecimal(exponentContent);
  // Values too long for decimal text give no limit.
  if (!amount.empty() && !exponent.empty() && amountContent.size() <= kMaxDecimalOctets &&
      exponentContent.size() <= kMaxDecimalOctets) {
    // Double precision, printed like %g (six significant digits).
    const double limit = std::strtod(amount.c_str(), nullptr) *
                         std::pow(10.0, std::strtod(exponent.c_str(), nullptr));
    // The classic locale keeps '.' as the decimal point whatever the global locale is. Amount 125
    // with exponent -1 prints 12.5, and amount 1234567 with exponent 0 prints 1.23457e+06.
    Krnl::TextStream text;
    text.imbue(std::locale::classic());
    text << limit;
    Item(out, "Limit", text.str());
  }
  XmlWriter(out).Close("Items");
}

// Procuration is always opened and closed, even for a root with no elements. Elements are
// recognised by context tag in any order, and unknown ones are skipped.
void WriteProcurationBody(const Node& root, const Input& input, std::ostream& out) {
  XmlWriter(out).Open("Procuration");
  if (const asn1::AObjList* elements = NodeElements(root)) {
    for (const Node& element : *elements) {
      switch (NodeTag(element)) {
        case kTagCountry:
          AttrBlock(out, "Country", element, input);
          break;
        case kTagTypeOfSubstitution:
          AttrBlock(out, "TypeOfSubstitution", element, input);
          break;
        case kTagSigningFor: {
          XmlWriter(out).Open("SigningFor");
          GeneralNameRecord name;
          // SigningFor wraps an explicit GeneralName; when that does not decode, the element stays
          // empty.
          if (DecodeGeneralName(name, NodeChild(element, 0), input)) WriteGNameXml(name, out);
          XmlWriter(out).Close("SigningFor");
          break;
        }
        default:
          break;
      }
    }
  }
  XmlWriter(out).Close("Procuration");
}

void WriteDateOfGenerationBody(const std::string& text, std::ostream& out) {
  Item(out, "Date", text);
}

void WriteAttrTextBody(unsigned char tag, const std::string& text, std::ostream& out) {
  std::string display;
  // When the tag-based conversion fails, the text is escaped as it stands so the attribute still
  // shows.
  if (Krnl::AsnTextToXml(tag, text, display) != KRO_OK) display = XmlEscapeText(text);
  XmlWriter(out).ItemDisplay("Attr", display);
}

void WriteRawAttrBody(const std::string& text, std::ostream& out) {
  Item(out, "Attr", text);
}

// Shows only the root's last child as display text; nothing when there is none.
void WriteLastElementAttrBody(const Node& root, const Input& input, std::ostream& out) {
  const Node last = NodeLastChild(root);
  if (!last.IsSet()) return;
  XmlWriter(out).ItemDisplay("Attr", NodeDisplay(last, input));
}

// OIDs show as content text and every other element as hex. A sequence of an OID and a BOOLEAN,
// for example, gives an OID item and then a Message item.
void WriteValidityModelBody(const Node& root, const Input& input, std::ostream& out) {
  const asn1::AObjList* elements = NodeElements(root);
  if (elements == nullptr) return;
  XmlWriter(out).Open("Items");
  for (const Node& element : *elements) {
    if (NodeIsOid(element)) {
      Item(out, "OID", NodeContent(element, input));
    } else {
      Item(out, "Message", NodeHex(element, input));
    }
  }
  XmlWriter(out).Close("Items");
}

}  // namespace x509
