// The rule of VisibleText, QuotedText and ShellWord stated one character at
// a time, with no fast path: what the tests, the fuzz target and the
// benchmark hold the host's forms to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/utf8_decode.h"

namespace krohost::reference {

inline bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

inline bool Reorders(uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

inline void AppendEscaped(std::string_view octets, std::string* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : octets) {
    const auto octet = static_cast<unsigned char>(c);
    out->append("\\x");
    out->push_back(kDigits[octet >> 4]);
    out->push_back(kDigits[octet & 0x0F]);
  }
}

// Each character decoded in turn: a control or reordering character, and
// each octet that is no UTF-8, as \xHH of its octets; a backslash doubled.
inline std::string VisibleText(std::string_view bytes) {
  std::string out;
  uint32_t cp = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t taken = Krnl::DecodeUtf8At(bytes, pos, cp);
    if (taken == 0) {
      AppendEscaped(bytes.substr(pos, 1), &out);
      ++pos;
      continue;
    }
    if (IsControl(cp) || Reorders(cp)) {
      AppendEscaped(bytes.substr(pos, taken), &out);
    } else if (cp == '\\') {
      out.append("\\\\");
    } else {
      out.append(bytes.substr(pos, taken));
    }
    pos += taken;
  }
  return out;
}

inline std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : VisibleText(text)) {
    if (c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

inline std::string ShellWord(std::string_view path) {
  static constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+,:@%=-";
  const std::string name = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
  if (!name.empty() && name.find_first_not_of(kPlain) == std::string::npos) return name;
  const std::string shown = VisibleText(name);
  const bool escaped = shown != name;
  std::string word = escaped ? "$'" : "'";
  for (const char c : shown) {
    if (c != '\'') {
      word += c;
    } else {
      word += escaped ? "\\'" : "'\\''";
    }
  }
  return word + "'";
}

}  // namespace krohost::reference
