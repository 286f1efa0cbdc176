/*
 * Escapes text for XML through the kernel escaper, with one rule set for raw bytes and one that
 * keeps existing references in display text.
 */
#include "modules/pkix/xml/xml_text.h"

#include "kernel/core/xml_escape.h"

namespace x509 {
namespace {

constexpr Krnl::XmlEscapeRules kRawRules{.whitespaceReferences = true};
constexpr Krnl::XmlEscapeRules kDisplayRules{.whitespaceReferences = true,
                                             .keepReferences = true};

}  // namespace

std::string XmlEscapeText(std::string_view raw) { return Krnl::XmlEscape(raw, kRawRules); }

std::string XmlSafeDisplay(std::string_view display) {
  return Krnl::XmlEscape(display, kDisplayRules);
}

}  // namespace x509
