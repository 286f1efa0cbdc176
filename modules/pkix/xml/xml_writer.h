// A small writer of the XML views (<Certificate>, <CRL>, <OCSPResponse>):
// one element per line, each ended by one line feed, no indentation, no
// declaration. Attribute values and element text are escaped here
// (xml_text.h); the element and attribute names are the writer's callers'
// own literals.
#pragma once

#include <ostream>
#include <string_view>

namespace x509 {

class XmlWriter {
 public:
  explicit XmlWriter(std::ostream& out) : out_(out) {}

  // <name>
  void Open(std::string_view name);
  // </name>
  void Close(std::string_view name);
  // <name attribute="value"/>, the raw value escaped (XmlEscapeText).
  void Empty(std::string_view name, std::string_view attribute, std::string_view value);
  // <name a1="v1" a2="v2"/>, both raw values escaped.
  void Empty(std::string_view name, std::string_view a1, std::string_view v1, std::string_view a2,
             std::string_view v2);
  // <Item key="key" val="value"/>, the raw value escaped.
  void Item(std::string_view key, std::string_view value);
  // <Item key="key" val="display"/> for a display text (see EmptyDisplay).
  void ItemDisplay(std::string_view key, std::string_view display);
  // <name attribute="value"/> for a display text whose markup is already
  // escaped (AObj::DisplayText): kept references stay (XmlSafeDisplay).
  void EmptyDisplay(std::string_view name, std::string_view attribute, std::string_view display);
  // <name attribute="value">text</name>: the raw value escaped, `text` a
  // display text passed through XmlSafeDisplay.
  void TextElement(std::string_view name, std::string_view attribute, std::string_view value,
                   std::string_view displayText);
  // <name>, the escaped raw text on the next line, </name>.
  void TextBlock(std::string_view name, std::string_view text);

  std::ostream& stream() { return out_; }

 private:
  std::ostream& out_;
};

}  // namespace x509
