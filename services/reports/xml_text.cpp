#include "services/reports/xml_text.h"

#include "kernel/core/xml_escape.h"

namespace kroServices {
namespace {

// Control characters and U+FFFE/U+FFFF as "?", other bytes as Latin-1.
constexpr Krnl::XmlEscapeRules kAttributeRules{
    .apostrophe = true, .noControls = true, .unfit = '?', .latin1Bytes = true};

}  // namespace

void AppendAttribute(std::string& out, const char* name, const std::string& value, char quote) {
  out += ' ';
  out += name;
  out += '=';
  out += quote;
  out += value;
  out += quote;
}

std::string EscapeAttributeText(const std::string& text) {
  return Krnl::XmlEscape(text, kAttributeRules);
}

}  // namespace kroServices
