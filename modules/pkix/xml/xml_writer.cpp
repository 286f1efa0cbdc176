/*
 * Writes XML elements straight to the wrapped stream, each ended by a line feed. Raw attribute
 * values and text go through XmlEscapeText, and display text through XmlSafeDisplay. Element and
 * attribute names are written as given, without escaping. The writer holds only the stream
 * reference, so several temporary writers on one stream write in call order.
 */
#include "modules/pkix/xml/xml_writer.h"

#include "modules/pkix/xml/xml_text.h"

namespace x509 {

void XmlWriter::Open(std::string_view name) { out_ << '<' << name << ">\n"; }

void XmlWriter::Close(std::string_view name) { out_ << "</" << name << ">\n"; }

void XmlWriter::Empty(std::string_view name, std::string_view attribute, std::string_view value) {
  out_ << '<' << name << ' ' << attribute << "=\"" << XmlEscapeText(value) << "\"/>\n";
}

void XmlWriter::Empty(std::string_view name, std::string_view a1, std::string_view v1,
                      std::string_view a2, std::string_view v2) {
  out_ << '<' << name << ' ' << a1 << "=\"" << XmlEscapeText(v1) << "\" " << a2 << "=\""
       << XmlEscapeText(v2) << "\"/>\n";
}

void XmlWriter::Item(std::string_view key, std::string_view value) {
  // Item is the two-attribute Empty with fixed attribute names, so the key is escaped as well as
  // the value; ItemDisplay below escapes its key the same way.
  Empty("Item", "key", key, "val", value);
}

void XmlWriter::ItemDisplay(std::string_view key, std::string_view display) {
  out_ << "<Item key=\"" << XmlEscapeText(key) << "\" val=\"" << XmlSafeDisplay(display)
       << "\"/>\n";
}

void XmlWriter::EmptyDisplay(std::string_view name, std::string_view attribute,
                             std::string_view display) {
  out_ << '<' << name << ' ' << attribute << "=\"" << XmlSafeDisplay(display) << "\"/>\n";
}

void XmlWriter::TextElement(std::string_view name, std::string_view attribute,
                            std::string_view value, std::string_view displayText) {
  out_ << '<' << name << ' ' << attribute << "=\"" << XmlEscapeText(value) << "\">"
       << XmlSafeDisplay(displayText) << "</" << name << ">\n";
}

void XmlWriter::TextBlock(std::string_view name, std::string_view text) {
  // The text gets no line feed of its own, so the closing tag follows it directly: "abc" gives
  // "<n>", then "abc</n>" on the next line.
  out_ << '<' << name << ">\n" << XmlEscapeText(text) << "</" << name << ">\n";
}

}  // namespace x509
