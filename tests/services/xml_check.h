// Runs a report through an independent XML parser (libxml2).
#pragma once

#include <libxml/parser.h>

#include <string>

namespace kro_test {

// True when the text is a well-formed XML document (no network, no
// entities loaded).
inline bool IsWellFormedXml(const std::string& xml) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "report.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace kro_test
