/*
 * Parses text into a sorted map of section name to a sorted map of key to value, and answers
 * lookups on it. Parse turns carriage returns and tabs into line feeds and blanks, cuts the text
 * into lines, and drops comment and blank lines. Each remaining line goes first to
 * ParseSectionHeader, then to ParseKeyValue, which builds on Slice and ExtractValue. The byte rule
 * is checked for every entry Parse stores, but not in SetValue. GetValue and HasKey share FindKey.
 */
#include "platform/ini/ini_file.h"

#include <cstring>
#include <exception>

#include "platform/text/string_compare.h"

namespace {

constexpr size_t npos = std::string::npos;

// Blanks are 0x20 only; tabs have become blanks before lines are looked at.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// White space in the C locale's sense, independent of the process locale.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A comment line: only white space before its first "#".
bool IsCommentLine(const std::string& line) {
  // Only the first "#" counts: "  # x" is a comment, while "a # b" goes on to key parsing.
  const size_t hash = line.find('#');
  if (hash == npos) return false;
  for (size_t i = 0; i < hash; ++i) {
    if (!IsWhiteSpace(line[i])) return false;
  }
  return true;
}

bool AllAllowed(const std::string& text) {
  for (char c : text) {
    if (!IniFile::IsAllowedByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "[" first; a first "]" that is not right after the "["; allowed bytes from
// the "[" up to that "]"; a non-empty name once trimmed. The rest of the line
// after the "]" is ignored.
bool ParseSectionHeader(const std::string& line, std::string* name) {
  if (line.empty() || line[0] != '[') return false;
  const size_t close = line.find(']');
  // close == 1 refuses "[]"; "[ ]" passes here and is refused once trimmed.
  if (close == npos || close == 1) return false;
  // The check covers the "[" and the name, not the "]" or anything after it.
  for (size_t i = 0; i < close; ++i) {
    if (!IniFile::IsAllowedByte(static_cast<unsigned char>(line[i]))) return false;
  }
  std::string trimmed = TrimBlanks(line.substr(1, close - 1));
  if (trimmed.empty()) return false;
  *name = std::move(trimmed);
  return true;
}

// line[from, to), empty when `to` does not lie after `from`.
std::string Slice(const std::string& line, size_t from, size_t to) {
  // npos or a position past the end means the end of the line: Slice("abcd", 2, npos) is "cd".
  if (to == npos || to > line.size()) to = line.size();
  if (from >= to) return std::string();
  return line.substr(from, to - from);
}

}  // namespace

IniFile::IniFile() = default;

bool IniFile::IsAllowedByte(unsigned char c) {
  // Every byte below 0x1A is refused, tab and line feed included; Parse has already turned tabs
  // into blanks.
  if (c >= 0x1A && c <= 0x7E) return true;
  switch (c) {
    case 0xC4: case 0xD6: case 0xDC:  // A, O, U with diaeresis
    case 0xE4: case 0xF6: case 0xFC:  // a, o, u with diaeresis
    case 0xDF:                        // sharp s
      return true;
    default:
      return false;
  }
}

kroStatus IniFile::ParseBuffer(const char* data, uint32_t length, bool merge) {
  if (data == nullptr || length == 0) return KRO_E_INVALID_ARG;
  try {
    return Parse(std::string(data, length), merge);
  } catch (const std::exception&) {
    return KRO_E_FAILED;
  }
}

kroStatus IniFile::Parse(const std::string& text, bool merge) {
  try {
    // Clearing comes before the length check, so without merge even a refused text empties the
    // document.
    if (!merge) sections.clear();
    if (text.empty()) return KRO_OK;
    if (text.size() > kMaxTextLength) return KRO_E_BAD_LENGTH;

    std::string copy(text);
    for (char& c : copy) {
      // "\r\n" becomes two line feeds. The empty line between them is skipped, so CR LF, CR and LF
      // all end a line alike.
      if (c == '\r') {
        c = '\n';
      } else if (c == '\t') {
        c = ' ';
      }
    }

    bool haveSection = false;
    std::string section;
    size_t position = 0;
    while (position < copy.size()) {
      size_t end = copy.find('\n', position);
      if (end == npos) end = copy.size();
      const std::string raw = copy.substr(position, end - position);
      // After a final line feed, position equals the size and the loop ends with no extra empty
      // line.
      position = end + 1;

      if (raw.empty() || IsCommentLine(raw)) continue;
      const std::string line = TrimBlanks(raw);
      if (line.empty()) continue;

      std::string name;
      // A header is tried before a key/value line: "[a]=b" sets the section "a".
      if (ParseSectionHeader(line, &name)) {
        section = std::move(name);
        haveSection = true;
        continue;
      }
      std::string key;
      std::string value;
      if (!ParseKeyValue(line, &key, &value)) continue;
      // Key/value lines before the first header are parsed and then dropped.
      if (!haveSection) continue;
      if (!AllAllowed(section) || !AllAllowed(key) || !AllAllowed(value)) {
        return KRO_E_BAD_FORMAT;
      }
      // The last of repeated keys wins; a repeated header adds to its section.
      sections[section][key] = std::move(value);
    }
    return KRO_OK;
  } catch (const std::exception&) {
    return KRO_E_FAILED;
  }
}

bool IniFile::ExtractValue(const std::string& piece, std::string* value) {
  // "  abc  " gives "abc". x"a b"y gives "a b", dropping the bytes outside the quotes. "abc with
  // one quote gives false.
  const size_t q1 = piece.find('"');
  if (q1 == npos) {
    *value = TrimBlanks(piece);
    return true;
  }
  const size_t q2 = piece.find('"', q1 + 1);
  if (q2 == npos) return false;
  *value = piece.substr(q1 + 1, q2 - q1 - 1);
  return true;
}

// Positions: P the first non-blank, Q1 the first double quote, E the first
// "=", H the first "#". Quotes protect "=" and "#" inside them; a "#" before
// the "=" of a quoted key ends the line after the key. The quirks are part of
// the dialect: "key # default=5" is the key "key" with the value "5".
bool IniFile::ParseKeyValue(const std::string& line, std::string* key, std::string* value) {
  key->clear();
  value->clear();
  const size_t p = line.find_first_not_of(' ');
  // A line that starts with "=" has no key and is refused.
  if (p == npos || line[p] == '=') return false;
  size_t start = p;
  const size_t q1 = line.find('"');
  size_t e = line.find('=');
  size_t h = line.find('#');

  if (q1 != npos) {
    const size_t q2 = line.find('"', q1 + 1);
    // An unclosed first quote or an empty pair "" refuses the line.
    if (q2 == npos || q2 == q1 + 1) return false;
    bool quotedKeyOnly = false;
    if (e == npos) {
      quotedKeyOnly = true;
    } else if (q1 < e) {
      e = line.find('=', q2);
      if (e == npos) quotedKeyOnly = true;
    }
    if (quotedKeyOnly) {
      // The key is the first quoted text, and everything after its closing quote is cut. So "k" x
      // gives the key k and an empty value.
      start = q1;
      h = q2 + 1;
    } else {
      // A "#" inside the first quoted part does not count; the next "#" after it is used.
      if (h != npos && h < q2) h = line.find('#', q2);
      // With a quoted key and a "#" before the "=", the rest of the line is dropped: "k" # x=1
      // gives the key k and no value.
      if (h != npos && h < e && q1 < e) {
        start = q1;
        e = npos;
        h = q2 + 1;
      }
    }
  }

  if (e == npos) {
    return ExtractValue(Slice(line, start, h), key);
  }

  // The key ends at whichever of "#" and "=" comes first.
  if (!ExtractValue(Slice(line, start, h < e ? h : e), key)) return false;
  size_t v = npos;
  // Blanks and further "=" after the first are skipped, so "k = = v" gives "v". When nothing
  // follows, the key is returned with an empty value.
  for (size_t i = e + 1; i < line.size(); ++i) {
    if (line[i] != '=' && line[i] != ' ') {
      v = i;
      break;
    }
  }
  if (v == npos) return true;

  std::string piece;
  if (h == npos) {
    piece = line.substr(v);
  } else {
    const size_t q3 = line.find('"', v);
    // A "#" after the value with no quote before it ends the value: "k=v # c" gives "v". A "#"
    // before the value has already been dealt with by the key.
    if (q3 == npos || h < q3) {
      piece = h < v ? line.substr(v) : Slice(line, v, h);
    } else {
      // Otherwise the value is the first quoted text after v, so k="a b" # c gives "a b".
      const size_t q4 = line.find('"', q3 + 1);
      if (q4 == npos) return false;
      piece = line.substr(q3, q4 - q3 + 1);
    }
  }
  if (!ExtractValue(piece, value)) {
    // The key stays set, but Parse skips the line because false is returned.
    value->clear();
    return false;
  }
  return true;
}

kroStatus IniFile::GetKeys(const char* section, std::list<std::string>* keys, const char* text,
                           int mode) const {
  if (keys != nullptr) keys->clear();
  if (section == nullptr || keys == nullptr) return KRO_E_INVALID_ARG;
  const auto found = sections.find(section);
  if (found == sections.end() || found->second.empty()) return KRO_E_EMPTY;
  const size_t textLength = text != nullptr ? std::strlen(text) : 0;
  for (const auto& [name, unused] : found->second) {
    (void)unused;
    if (text == nullptr) {
      keys->push_back(name);
      continue;
    }
    if (name.size() < textLength) continue;
    // Mode 1 compares at the start, any other mode at the end. For "colorMode" and "Mode" the
    // offset is 9 - 4 = 5. An empty text matches every key, and shorter names are skipped first,
    // so the offset cannot underflow.
    const size_t offset = mode == 1 ? 0 : name.size() - textLength;
    if (name.compare(offset, textLength, text, textLength) == 0) keys->push_back(name);
  }
  return KRO_OK;
}

const IniFile::KeyMap::value_type* IniFile::FindKey(const std::string& section, const char* key,
                                                    bool ignoreCase) const {
  const auto found = sections.find(section);
  if (found == sections.end()) return nullptr;
  const KeyMap& keys = found->second;
  if (!ignoreCase) {
    const auto entry = keys.find(key);
    return entry == keys.end() ? nullptr : &*entry;
  }
  // Keys are scanned in byte order and the first match is taken, so with "KEY" and "key" present,
  // "KEY" is found.
  for (const auto& entry : keys) {
    if (CompareStringToC(entry.first, key, true) == 0) return &entry;
  }
  return nullptr;
}

kroStatus IniFile::GetValue(const char* section, const char* key, std::string* value,
                            bool ignoreCase) const {
  if (value != nullptr) value->clear();
  if (section == nullptr || key == nullptr || value == nullptr) return KRO_E_INVALID_ARG;
  const auto* entry = FindKey(section, key, ignoreCase);
  if (entry == nullptr) return KRO_E_EMPTY;
  *value = entry->second;
  return KRO_OK;
}

bool IniFile::HasSection(const char* section) const {
  // SetValue can create a section named "", but this reports it as absent.
  if (section == nullptr || section[0] == '\0') return false;
  return sections.find(section) != sections.end();
}

bool IniFile::HasKey(const std::string& section, const std::string& key, bool ignoreCase) const {
  if (section.empty() || key.empty()) return false;
  return FindKey(section, key.c_str(), ignoreCase) != nullptr;
}

bool IniFile::HasKey(const char* section, const char* key, bool ignoreCase) const {
  if (section == nullptr || key == nullptr) return false;
  return HasKey(std::string(section), std::string(key), ignoreCase);
}

kroStatus IniFile::SetValue(const char* section, const char* key, const char* value) {
  if (section == nullptr || key == nullptr) return KRO_E_INVALID_ARG;
  // No byte check is made here, so a value can hold bytes that Parse would refuse.
  sections[section][key] = value != nullptr ? value : "";
  return KRO_OK;
}

kroStatus IniFile::RemoveSection(const char* section) {
  if (section == nullptr) {
    sections.clear();
  } else {
    // Erasing an absent name changes nothing.
    sections.erase(section);
  }
  return KRO_OK;
}

kroStatus ListSectionNames(const IniFile& ini, std::list<std::string>* sectionNames) {
  if (sectionNames == nullptr) return KRO_OK;
  sectionNames->clear();
  for (const auto& entry : ini.sections) sectionNames->push_back(entry.first);
  return KRO_OK;
}
