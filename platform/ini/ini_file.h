// IniFile: the system's configuration file dialect, parsed from bytes.
//
// Lines; "#" comments; "[name]" section headers; key/value lines of a key,
// "=" and a value, either of them optionally in double quotes. Stored names,
// keys and values may hold only the bytes 0x1A-0x7E and the Latin-1 codes of
// the German letters (0xC4 0xD6 0xDC 0xE4 0xF6 0xFC 0xDF); a UTF-8 encoded
// letter is refused. Entries before the first header and lines that fit no
// rule are skipped without a report.
//
// Sections and keys are kept in byte order (unsigned) and compared exactly;
// only the key lookups may ignore case. The caller reads the file; an
// IniFile is owned by one thread.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "kernel/runtime/kro_status.h"

class IniFile {
 public:
  // Texts above 4 MiB are refused; exactly 4 MiB is accepted.
  static constexpr size_t kMaxTextLength = 0x400000;

  IniFile();

  // KRO_E_INVALID_ARG for NULL data or length 0 (document unchanged); else Parse.
  kroStatus ParseBuffer(const char* data, uint32_t length, bool merge);
  // Without `merge` the document is cleared first. KRO_OK (also for an empty
  // text), KRO_E_BAD_LENGTH above 4 MiB, KRO_E_BAD_FORMAT at the first refused
  // byte (earlier entries stay), KRO_E_FAILED when memory runs out.
  kroStatus Parse(const std::string& text, bool merge);

  // Keys of `section` in byte order: all for NULL `text`; mode 1 those that
  // begin with `text`, any other mode those that end with it.
  // KRO_E_INVALID_ARG for NULL section or keys, KRO_E_EMPTY for an absent or
  // empty section, else KRO_OK (also when nothing matched).
  kroStatus GetKeys(const char* section, std::list<std::string>* keys, const char* text,
                    int mode) const;
  // With `ignoreCase` the first key in byte order that equals `key` without
  // regard to case (CompareCStrings). KRO_E_INVALID_ARG, KRO_E_EMPTY or KRO_OK.
  kroStatus GetValue(const char* section, const char* key, std::string* value,
                     bool ignoreCase) const;
  bool HasSection(const char* section) const;
  bool HasKey(const std::string& section, const std::string& key, bool ignoreCase) const;
  bool HasKey(const char* section, const char* key, bool ignoreCase) const;

  // Inserts or overwrites; NULL value stores "". Creates the section.
  kroStatus SetValue(const char* section, const char* key, const char* value);
  // That section, or every section for NULL. Always KRO_OK.
  kroStatus RemoveSection(const char* section);

  // The value text of a piece of a line: the bytes strictly between its first
  // two double quotes, verbatim; without a quote the piece trimmed of blanks.
  // False when a first quote has no second one.
  static bool ExtractValue(const std::string& piece, std::string* value);
  // Key and value of one trimmed line; false when it is no key/value line.
  static bool ParseKeyValue(const std::string& line, std::string* key, std::string* value);

  // Whether the byte may stand in a stored name, key or value.
  static bool IsAllowedByte(unsigned char c);

 private:
  using KeyMap = std::map<std::string, std::string>;
  using SectionMap = std::map<std::string, KeyMap>;

  const KeyMap::value_type* FindKey(const std::string& section, const char* key,
                                    bool ignoreCase) const;
  friend kroStatus ListSectionNames(const IniFile& ini, std::list<std::string>* sectionNames);

  SectionMap sections;
};

// Every section name in byte order. Always KRO_OK (NULL list: nothing done).
kroStatus ListSectionNames(const IniFile& ini, std::list<std::string>* sectionNames);
