#include "host/name_match.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/der_reader.h"
#include "kernel/asn1/tags.h"
#include "kernel/core/utf8_append.h"
#include "kernel/core/utf8_decode.h"

namespace krohost {

namespace {

struct Attribute {
  std::string_view type;  // OBJECT IDENTIFIER content
  DerElement value;
};

// One RelativeDistinguishedName (a SET of at least one SEQUENCE { type
// OBJECT IDENTIFIER, value ANY }), its attributes sorted by type; false
// when it is not one.
bool ReadRdn(const DerElement& rdn, std::vector<Attribute>* out) {
  out->clear();
  if (rdn.tag != asn1::kTagSet) return false;
  DerReader items(rdn.content);
  DerElement item;
  while (items.Next(&item)) {
    if (item.tag != asn1::kTagSequence) return false;
    DerReader pair(item.content);
    DerElement type;
    Attribute attribute;
    if (!pair.Next(&type) || type.tag != asn1::kTagOid || type.content.empty() ||
        !pair.Next(&attribute.value) || !pair.AtEnd()) {
      return false;
    }
    attribute.type = type.content;
    out->push_back(attribute);
  }
  if (items.Failed() || out->empty()) return false;
  std::sort(out->begin(), out->end(),
            [](const Attribute& x, const Attribute& y) { return x.type < y.type; });
  return true;
}

bool IsPrintable(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view(" '()+,-./:=?").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsTextType(uint16_t tag) {
  return tag == asn1::kTagPrintableString || tag == asn1::kTagUtf8String ||
         tag == asn1::kTagBmpString || tag == asn1::kTagUniversalString;
}

// One character of a text value of type `tag` at `pos`: the octets it
// takes, 0 when the octets there are not a character of that type.
size_t CharacterAt(uint16_t tag, std::string_view s, size_t pos, uint32_t* cp) {
  auto octet = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i])); };
  switch (tag) {
    case asn1::kTagPrintableString:
      *cp = octet(pos);
      return IsPrintable(static_cast<unsigned char>(*cp)) ? 1 : 0;
    case asn1::kTagUtf8String:
      return Krnl::DecodeUtf8At(s, pos, *cp);
    case asn1::kTagBmpString:
      // UCS-2: one unit per character, and no surrogates.
      if (s.size() - pos < 2) return 0;
      *cp = octet(pos) << 8 | octet(pos + 1);
      return *cp >= 0xD800 && *cp <= 0xDFFF ? 0 : 2;
    case asn1::kTagUniversalString:
      if (s.size() - pos < 4) return 0;
      *cp = octet(pos) << 24 | octet(pos + 1) << 16 | octet(pos + 2) << 8 | octet(pos + 3);
      return *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF) ? 0 : 4;
    default:
      return 0;
  }
}

// A primitive text value whose every octet belongs to a character of its type.
bool IsValidText(const DerElement& value) {
  if (!IsTextType(value.tag)) return false;
  uint32_t cp = 0;
  for (size_t pos = 0; pos < value.content.size();) {
    const size_t taken = CharacterAt(value.tag, value.content, pos, &cp);
    if (taken == 0) return false;
    pos += taken;
  }
  return true;
}

// A part of a key: its kind, its length (seven bits an octet, the last
// without 0x80), its octets; so no two sequences of parts give one key.
void AppendPart(std::string* key, char kind, std::string_view part) {
  key->push_back(kind);
  size_t n = part.size();
  for (; n >= 0x80; n >>= 7) key->push_back(static_cast<char>(0x80 | (n & 0x7F)));
  key->push_back(static_cast<char>(n));
  key->append(part);
}

// A valid text value as compared, in UTF-8: ASCII letters in lower case, no
// leading or trailing spaces, a run of spaces as one.
std::string FoldedText(const DerElement& value) {
  std::string out;
  bool space = false;
  uint32_t cp = 0;
  for (size_t pos = 0; pos < value.content.size();) {
    pos += CharacterAt(value.tag, value.content, pos, &cp);
    if (cp == ' ') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    Krnl::AppendUtf8(out, cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp);
  }
  return out;
}

}  // namespace

bool NameKey(std::string_view name, std::string* key) {
  key->clear();
  DerElement root;
  if (!ReadSingleDer(name, asn1::kTagSequence, &root)) return false;
  DerReader rdns(root.content);
  DerElement rdn;
  std::vector<Attribute> attributes;
  while (rdns.Next(&rdn)) {
    if (!ReadRdn(rdn, &attributes)) return false;
    // A type twice in one RDN makes its attributes no set of types: such an
    // RDN matches only its own encoding.
    if (std::adjacent_find(attributes.begin(), attributes.end(),
                           [](const Attribute& x, const Attribute& y) {
                             return x.type == y.type;
                           }) != attributes.end()) {
      AppendPart(key, 'W', rdn.whole);
      continue;
    }
    AppendPart(key, 'R', {});
    for (const Attribute& attribute : attributes) {
      AppendPart(key, 'A', attribute.type);
      if (IsValidText(attribute.value)) {
        AppendPart(key, 'T', FoldedText(attribute.value));
      } else {
        AppendPart(key, 'O', attribute.value.whole);
      }
    }
  }
  return !rdns.Failed();
}

bool IsNameEncoding(std::string_view name) {
  std::string key;
  return NameKey(name, &key);
}

bool NamesMatch(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::string left, right;
  return NameKey(a, &left) && NameKey(b, &right) && left == right;
}

}  // namespace krohost
