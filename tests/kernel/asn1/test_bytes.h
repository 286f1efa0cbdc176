// Helpers of the ASN.1 tests: hex literals and a one-line text of a tree.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/asn1/obj_nodes.h"

namespace asn1test {

// "30 03 02 01 05" -> bytes; blanks ignored.
inline std::string Hex(const std::string& text) {
  std::string out;
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c))
                      ? c - '0'
                      : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHexText(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

inline std::string TagText(uint16_t tag) {
  char buf[8];
  std::snprintf(buf, sizeof buf, tag > 0xFF ? "%04X" : "%02X", tag);
  return buf;
}

// Compact text of a tree:
//   C30@0+5{...}  constructed (tag, first byte, total size; +0 indefinite)
//   F02:05        ObjFull with its content in hex
//   B04@4+9       ObjBound (content offset, length)
//   O:1.2.840     OIDObj
//   E05           ObjEmpty
//   V:0102        ObjVerbatim
//   -             empty child
inline std::string TreeText(const asn1::AObjRef& ref) {
  if (!ref.IsSet()) return "-";
  const asn1::AObj* node = ref.Get();
  if (auto* c = dynamic_cast<const asn1::CObj*>(node)) {
    std::string out = "C" + TagText(c->Tag()) + "@" + std::to_string(c->FirstByte()) + "+" +
                      std::to_string(c->TotalSize()) + "{";
    bool first = true;
    for (const auto& child : *c->Children()) {
      if (!first) out += " ";
      first = false;
      out += TreeText(child);
    }
    return out + "}";
  }
  if (auto* f = dynamic_cast<const asn1::ObjFull*>(node)) {
    return "F" + TagText(f->Tag()) + ":" + ToHexText(f->Content());
  }
  if (auto* b = dynamic_cast<const asn1::ObjBound*>(node)) {
    return "B" + TagText(b->Tag()) + "@" + std::to_string(b->Offset()) + "+" +
           std::to_string(b->Length());
  }
  if (auto* o = dynamic_cast<const asn1::OIDObj*>(node)) return "O:" + o->Dotted();
  if (auto* e = dynamic_cast<const asn1::ObjEmpty*>(node)) return "E" + TagText(e->Tag());
  if (auto* v = dynamic_cast<const asn1::ObjVerbatim*>(node)) return "V:" + ToHexText(v->Raw());
  return "?";
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace asn1test
