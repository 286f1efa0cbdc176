#include "host/visible_text.h"

#include <cstdint>

#include "kernel/core/utf8_decode.h"

namespace krohost {

namespace {

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Characters that reorder or break what a terminal shows after them: the
// bidirectional marks, embeddings, overrides and isolates, and the line and
// paragraph separators.
bool Reorders(uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

void AppendEscaped(std::string_view octets, std::string* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : octets) {
    const auto octet = static_cast<unsigned char>(c);
    out->append("\\x");
    out->push_back(kDigits[octet >> 4]);
    out->push_back(kDigits[octet & 0x0F]);
  }
}

}  // namespace

std::string VisibleText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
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
      // Doubled, so that the four characters \x0D are not read as one CR.
      out.append("\\\\");
    } else {
      out.append(bytes.substr(pos, taken));
    }
    pos += taken;
  }
  return out;
}

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : VisibleText(text)) {
    if (c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string QuotedOctets(std::string_view octets) {
  std::string out = "\"";
  for (const char c : octets) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      out.push_back(c);
    } else {
      AppendEscaped(std::string_view(&c, 1), &out);
    }
  }
  return out + "\"";
}

std::string ShownFileName(std::string_view path) {
  return path == "-" ? std::string("standard input") : VisibleText(path);
}

std::string ShellWord(std::string_view path) {
  static constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+,:@%=-";
  // A name that begins with "-" would be read as an option.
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

}  // namespace krohost
