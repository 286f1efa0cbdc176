// Fuzz target: the name, public-key and extension-body decoders and writers
// over arbitrary DER.
//
// Input: one selector byte, then the bytes of an extension value. The
// selector picks the extension OID whose body renders the value (one past
// the list: an OID without a dedicated body). The same bytes, parsed, also
// go through the Name, GeneralNames and SubjectPublicKeyInfo decoders and
// writers and the TextTuple hand-over.
//
// Properties checked beyond "no crash": every document written is well-
// formed (only the writers' own tags; attribute values and texts carry no
// markup, only well-formed references, valid UTF-8 and no character XML 1.0
// forbids), and no temporary registry entry outlives a call.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/utf8.h"
#include "kernel/core/xml_escape.h"
#include "kernel/registry/handle_registry.h"
#include "modules/pkix/extensions/ext_xml.h"
#include "modules/pkix/names/name_export.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/spki/spki_info.h"
#include "modules/pkix/spki/spki_xml.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Extension OIDs with a dedicated body, in the order the fixture generator
// (tests/data/x509ext/gen_fixtures.py) writes its seeds.
constexpr const char* kOids[] = {"2.5.29.15",
                                 "2.5.29.37",
                                 "2.5.29.35",
                                 "2.5.29.14",
                                 "2.5.29.17",
                                 "2.5.29.18",
                                 "2.5.29.32",
                                 "2.5.29.32.0",
                                 "2.5.29.33",
                                 "2.5.29.36",
                                 "2.5.29.46",
                                 "2.5.29.54",
                                 "2.5.29.19",
                                 "2.5.29.30",
                                 "2.5.29.31",
                                 "1.3.6.1.4.1.8301.3.5",
                                 "1.3.6.1.5.5.7.1.1",
                                 "1.3.6.1.5.5.7.1.3",
                                 "1.3.6.1.5.5.7.1.11",
                                 "2.5.29.16",
                                 "1.3.36.8.3.1",
                                 "1.2.840.113583.1.1.9.1",
                                 "2.16.840.1.113730.1.3",
                                 "2.16.840.1.113730.1.4",
                                 "2.16.840.1.113730.1.13",
                                 "2.5.29.9",
                                 "1.3.36.8.3.4",
                                 "1.3.36.8.3.8",
                                 "1.3.36.8.3.15",
                                 "1.3.36.8.3.2",
                                 "1.2.3.4"};
constexpr size_t kOidCount = sizeof(kOids) / sizeof(kOids[0]);

// Length of the valid UTF-8 sequence of an XML character at `i` (LF the only
// control character the writers leave), 0 if none.
size_t XmlChar(std::string_view s, size_t i) {
  uint32_t cp = 0;
  const size_t n = Krnl::DecodeUtf8At(s, i, cp);
  if (n == 0 || !Krnl::IsXmlChar(cp) || cp == '\t' || cp == '\r') return 0;
  return n;
}

// Character data or an attribute value up to `end` (one of '<' or '"'):
// references well-formed, no markup character, valid characters.
size_t CheckText(std::string_view s, size_t i, char end) {
  while (i < s.size() && s[i] != end) {
    const char c = s[i];
    Require(c != '<' && c != '>' && (end == '<' || c != '"'));
    if (c == '&') {
      const size_t semi = s.find(';', i);
      Require(semi != std::string_view::npos && semi - i <= 12);
      const std::string_view ref = s.substr(i + 1, semi - i - 1);
      Require(ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos" ||
              (ref.size() > 1 && ref[0] == '#'));
      i = semi + 1;
      continue;
    }
    const size_t n = XmlChar(s, i);
    Require(n != 0);
    i += n;
  }
  return i;
}

// The character-string types and the IA5 GeneralName forms [1], [2], [6]:
// the values a C list must never hand out cut at a zero octet.
bool IsTextTag(unsigned tag) {
  return tag == 0x0C || (tag >= 0x12 && tag <= 0x16) || (tag >= 0x19 && tag <= 0x1E) ||
         tag == 0x81 || tag == 0x82 || tag == 0x86;
}

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The writers' XML: elements with plain names, double-quoted attributes,
// balanced tags.
void CheckDocument(std::string_view s) {
  std::vector<std::string_view> open;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      i = CheckText(s, i, '<');
      continue;
    }
    ++i;
    const bool closing = i < s.size() && s[i] == '/';
    if (closing) ++i;
    const size_t nameStart = i;
    while (i < s.size() && NameChar(s[i])) ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    Require(!name.empty());
    if (closing) {
      Require(i < s.size() && s[i] == '>' && !open.empty() && open.back() == name);
      open.pop_back();
      ++i;
      continue;
    }
    while (i < s.size() && s[i] == ' ') {
      ++i;
      while (i < s.size() && NameChar(s[i])) ++i;
      Require(i + 1 < s.size() && s[i] == '=' && s[i + 1] == '"');
      i = CheckText(s, i + 2, '"');
      Require(i < s.size());
      ++i;
    }
    if (i < s.size() && s[i] == '/') {
      ++i;
    } else {
      open.push_back(name);
    }
    Require(i < s.size() && s[i] == '>');
    ++i;
  }
  Require(open.empty());
}

void RunDecoders(const std::string& der) {
  const auto input = Krnl::MakeRef<std::string>(der);
  asn1::ParseResult parsed;
  asn1::CParseDER parser;
  if (!parser.Parse(*input, &parsed, nullptr, nullptr)) return;
  const asn1::AObjRef& root = parsed.tree;
  std::ostringstream out;
  out << "<Doc>\n";

  x509::NameRecord name;
  if (x509::DecodeName(name, root, input)) {
    x509::WriteDNameXml(name, out);
    x509::WriteRDNameXml(name, out);
    x509::ShortName(name);
    TextTuple* tuples = nullptr;
    int count = 0;
    // A text value holding a zero octet fails the list: nothing is handed
    // out. Raw values (BIT STRING, OCTET STRING, ...) go out as their octets
    // and may start with one.
    const kroStatus status = x509::ExportNamePairs(name.pairs, input, &tuples, &count);
    Require(status == KRO_OK || (status == KRO_E_DECODE && tuples == nullptr && count == 0));
    for (int i = 0; i < count; ++i) {
      for (int32_t k = 0; k < tuples[i].count; ++k) {
        const asn1::AObjRef& node = k == 0 ? name.pairs[i].type : name.pairs[i].value;
        if (!node.IsSet() || !IsTextTag(node->Tag())) continue;
        Require(tuples[i].strings[k] == nullptr || tuples[i].strings[k][0] != '\0');
      }
    }
    x509::FreeTextTuples(tuples, count);
  }
  x509::GeneralNamesRecord names;
  if (x509::DecodeGeneralNames(names, root, input)) {
    x509::WriteGNamesXml(names, out);
    std::ostringstream streamed;
    x509::WriteGNamesOf(root, input, streamed);
    std::ostringstream kept;
    x509::WriteGNamesXml(names, kept);
    Require(streamed.str() == kept.str());
    for (const x509::GeneralNameRecord& one : names.names) x509::DirectoryNameDer(one);
  }
  x509::SpkiInfo key;
  if (x509::DecodeSpkiInfo(key, root, input)) {
    x509::WriteSpkiXml(key, out);
    std::string k, first, second;
    int32_t bits = 0;
    x509::DescribePublicKey(key, k, bits, first, second);
  }
  out << "</Doc>\n";
  CheckDocument(out.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t before = Krnl::HandleRegistry::Instance().Count();
  const std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto input = Krnl::MakeRef<std::string>();
  const asn1::AObjRef node = asn1::MakeObjFull(0x04, value);
  std::ostringstream out;
  x509::WriteExtensionXml(kOids[data[0] % kOidCount], (data[0] & 0x80) != 0, node, input, out);
  CheckDocument(out.str());

  RunDecoders(value);
  Require(Krnl::HandleRegistry::Instance().Count() == before);
  return 0;
}
