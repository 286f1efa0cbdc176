// Fuzz target: IniFile parsing and lookups on arbitrary bytes.
//
// Beyond not crashing, the parser must keep its own rules: every stored name,
// key and value holds only allowed bytes, no section is empty or unnamed, and
// every key that GetKeys lists can be looked up again.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

#include "platform/ini/ini_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool AllAllowed(const std::string& text) {
  for (char c : text) {
    if (!IniFile::IsAllowedByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniFile ini;
  const kroStatus status =
      ini.ParseBuffer(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), false);
  if (size == 0) {
    Check(status == KRO_E_INVALID_ARG);
    return 0;
  }
  Check(status == KRO_OK || status == KRO_E_BAD_FORMAT || status == KRO_E_BAD_LENGTH);

  std::list<std::string> sections;
  Check(ListSectionNames(ini, &sections) == KRO_OK);
  for (const auto& section : sections) {
    Check(!section.empty() && AllAllowed(section));
    Check(ini.HasSection(section.c_str()));
    std::list<std::string> keys;
    Check(ini.GetKeys(section.c_str(), &keys, nullptr, 0) == KRO_OK);
    Check(!keys.empty());
    for (const auto& key : keys) {
      Check(AllAllowed(key));
      std::string value;
      Check(ini.GetValue(section.c_str(), key.c_str(), &value, false) == KRO_OK);
      Check(AllAllowed(value));
      Check(ini.GetValue(section.c_str(), key.c_str(), &value, true) == KRO_OK);
    }
    // Prefix and suffix queries with the first key's text.
    std::list<std::string> matches;
    Check(ini.GetKeys(section.c_str(), &matches, keys.front().c_str(), 1) == KRO_OK);
    Check(ini.GetKeys(section.c_str(), &matches, keys.front().c_str(), 0) == KRO_OK);
  }

  // Merging the same text again changes nothing.
  const size_t count = sections.size();
  ini.ParseBuffer(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), true);
  Check(ListSectionNames(ini, &sections) == KRO_OK && sections.size() == count);

  // Each line on its own through the key/value rule.
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string key;
    std::string value;
    IniFile::ParseKeyValue(text.substr(start, end - start), &key, &value);
    start = end + 1;
  }
  return 0;
}
