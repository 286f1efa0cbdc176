/*
 * Tests IniFile parsing, merging, key listing, value lookups and editing. Most checks go through
 * Dump, which lists every section, key and exact-case value in the order that ListSectionNames and
 * GetKeys return them, so each expected string also fixes that order. A table of parse cases
 * covers line ends, blanks, comments, quoting, headers and accepted bytes. Separate tests cover
 * the 4 MiB limit, buffers, prefix and suffix key queries, case folding, and a file saved on
 * Windows.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "platform/files/file_handle.h"
#include "platform/ini/ini_file.h"

namespace {

// "section|key|value" lines in map order.
std::string Dump(const IniFile& ini) {
  std::string out;
  std::list<std::string> sections;
  EXPECT_EQ(ListSectionNames(ini, &sections), KRO_OK);
  for (const auto& section : sections) {
    std::list<std::string> keys;
    EXPECT_EQ(ini.GetKeys(section.c_str(), &keys, nullptr, 0), KRO_OK);
    for (const auto& key : keys) {
      std::string value;
      // Values are read with exact-case lookup because the keys come straight from GetKeys.
      EXPECT_EQ(ini.GetValue(section.c_str(), key.c_str(), &value, false), KRO_OK);
      out += section + "|" + key + "|" + value + "\n";
    }
  }
  return out;
}

struct ParseCase {
  const char* name;
  std::string text;
  kroStatus status;
  std::string dump;
};

// Builds a string of an exact length so the embedded NUL bytes in the table survive; a plain
// literal would end at the first NUL.
std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

// Sections and keys come out sorted by byte value: j precedes k, and B (0x42) precedes b (0x62)
// and 0xE4. A refused byte ends parsing with KRO_E_BAD_FORMAT but keeps the entries stored before
// it. Text before the first header, comment lines and a header without keys store nothing.
const ParseCase kParseCases[] = {
    {"plain", "[a]\nk=v\n", KRO_OK, "a|k|v\n"},
    {"no final line feed", "[a]\nk=v", KRO_OK, "a|k|v\n"},
    {"windows line ends", "[a]\r\nk=v\r\nj=w\r\n", KRO_OK, "a|j|w\na|k|v\n"},
    {"lone carriage returns", "[a]\rk=v\rj=w", KRO_OK, "a|j|w\na|k|v\n"},
    {"tabs are blanks", "[a]\n\tk\t=\tv\t\n", KRO_OK, "a|k|v\n"},
    {"comment lines", "# top\n[a]\n   # indented\n\t# tabbed\nk=v\n", KRO_OK, "a|k|v\n"},
    {"note after value", "[a]\nk = v # note\n", KRO_OK, "a|k|v\n"},
    {"key alone", "[a]\nk\n", KRO_OK, "a|k|\n"},
    {"key and note", "[a]\nk # note\n", KRO_OK, "a|k|\n"},
    {"note holding an equals sign", "[a]\nkey # default=5\n", KRO_OK, "a|key|5\n"},
    {"key and equals only", "[a]\nk =  \n", KRO_OK, "a|k|\n"},
    {"doubled equals", "[a]\nk==v\nj = = w\n", KRO_OK, "a|j|w\na|k|v\n"},
    {"equals in value", "[a]\nk=x=y\n", KRO_OK, "a|k|x=y\n"},
    {"quoted value keeps blanks and hash", "[a]\nk=\" v # x \"\n", KRO_OK, "a|k| v # x \n"},
    {"quoted value then note", "[a]\nk=\"v#1\" # note\n", KRO_OK, "a|k|v#1\n"},
    {"quoted key with equals, quoted value with hash", "[a]\n\"k=1\" = \"v#2\"\n", KRO_OK,
     "a|k=1|v#2\n"},
    {"quoted key alone", "[a]\n\"my key\" rest\n", KRO_OK, "a|my key|\n"},
    {"note before equals after quoted key", "[a]\n\"k\" # c = v\n", KRO_OK, "a|k|\n"},
    {"unmatched quote skips the line", "[a]\nk=\"v\nj=w\n", KRO_OK, "a|j|w\n"},
    {"empty quoted key skipped", "[a]\n\"\"=v\n", KRO_OK, ""},
    {"empty quoted value skips the line too", "[a]\nk=\"\"\n", KRO_OK, ""},
    {"line starting with equals", "[a]\n  =v\n", KRO_OK, ""},
    {"entries before the first header", "k=v\n[a]\nj=w\n", KRO_OK, "a|j|w\n"},
    {"blanks inside brackets trimmed", "[  a b  ]\nk=v\n", KRO_OK, "a b|k|v\n"},
    {"text after the bracket ignored", "[a] more ]\nk=v\n", KRO_OK, "a|k|v\n"},
    {"empty brackets are a key", "[a]\n[]\n[   ]\n", KRO_OK, "a|[   ]|\na|[]|\n"},
    {"open bracket without close is a key", "[a]\n[abc\n", KRO_OK, "a|[abc|\n"},
    {"repeated key: last wins", "[a]\nk=1\nk=2\n", KRO_OK, "a|k|2\n"},
    {"repeated header merges", "[a]\nk=1\n[b]\nx=y\n[a]\nj=2\n", KRO_OK,
     "a|j|2\na|k|1\nb|x|y\n"},
    {"header without keys makes no section", "[a]\n[b]\nk=v\n", KRO_OK, "b|k|v\n"},
    {"byte order of sections", "[b]\nk=v\n[B]\nk=v\n[\xE4]\nk=v\n", KRO_OK,
     "B|k|v\nb|k|v\n\xE4|k|v\n"},
    {"latin-1 letters allowed", "[a]\n\xC4\xD6\xDC=\xE4\xF6\xFC\xDF\n", KRO_OK,
     "a|\xC4\xD6\xDC|\xE4\xF6\xFC\xDF\n"},
    {"lowest allowed byte", "[a]\nk=\x1A\n", KRO_OK, "a|k|\x1A\n"},
    {"utf-8 letter refused, earlier entries stay", "[a]\nk=v\nj=\xC3\xA4\nz=1\n",
     KRO_E_BAD_FORMAT, "a|k|v\n"},
    {"byte 0x7F refused", "[a]\nk=\x7F\n", KRO_E_BAD_FORMAT, ""},
    {"control byte refused", "[a]\nk=\x19\n", KRO_E_BAD_FORMAT, ""},
    {"refused byte in a key", "[a]\nk\x80=v\n", KRO_E_BAD_FORMAT, ""},
    {"nul byte in a line", Bytes("[a]\nk=v\nj=a\0b\n", 14), KRO_E_BAD_FORMAT, "a|k|v\n"},
    {"nul byte before any header is dropped", Bytes("k=\0\n[a]\nj=w\n", 12), KRO_OK,
     "a|j|w\n"},
    {"refused byte in a comment", "# \x01\x7F\xC3\xA4\n[a]\nk=v\n", KRO_OK, "a|k|v\n"},
    {"refused byte makes no header", "[a]\nk=v\n[b\x01]\n", KRO_E_BAD_FORMAT, "a|k|v\n"},
    {"only blanks", "   \n\t\n", KRO_OK, ""},
};

TEST(IniFileTest, ParseTable) {
  for (const auto& c : kParseCases) {
    IniFile ini;
    // Each case parses into a fresh IniFile without merging.
    EXPECT_EQ(ini.Parse(c.text, false), c.status) << c.name;
    EXPECT_EQ(Dump(ini), c.dump) << c.name;
  }
}

TEST(IniFileTest, LengthLimitIsFourMiB) {
  // The head ends in #, so the filler makes a comment line and only k=v is stored; the total is
  // exactly kMaxTextLength, 4194304 bytes.
  const std::string head = "[a]\nk=v\n#";
  std::string text = head + std::string(IniFile::kMaxTextLength - head.size(), 'x');
  ASSERT_EQ(text.size(), 4194304u);
  IniFile ini;
  EXPECT_EQ(ini.Parse(text, false), KRO_OK);
  EXPECT_EQ(Dump(ini), "a|k|v\n");

  // One byte over the limit is refused, and the merge flag decides whether the stored content
  // survives.
  text.push_back('x');
  EXPECT_EQ(ini.Parse(text, true), KRO_E_BAD_LENGTH);
  EXPECT_EQ(Dump(ini), "a|k|v\n") << "merging keeps the document";
  EXPECT_EQ(ini.Parse(text, false), KRO_E_BAD_LENGTH);
  EXPECT_EQ(Dump(ini), "") << "without merging it is cleared";
}

TEST(IniFileTest, ParseBufferAndMerge) {
  IniFile ini;
  const std::string first = "[a]\nk=1\nj=1\n";
  ASSERT_EQ(ini.ParseBuffer(first.data(), static_cast<uint32_t>(first.size()), false), KRO_OK);

  // A null buffer or a zero length is refused, unlike Parse with an empty string, which succeeds.
  EXPECT_EQ(ini.ParseBuffer(nullptr, 5, false), KRO_E_INVALID_ARG);
  EXPECT_EQ(ini.ParseBuffer(first.data(), 0, false), KRO_E_INVALID_ARG);
  EXPECT_EQ(Dump(ini), "a|j|1\na|k|1\n") << "refused buffers leave the document";

  const std::string second = "[a]\nk=2\n[b]\nx=y\n";
  // Merging overlays: k changes from 1 to 2, j stays and section b is added.
  ASSERT_EQ(ini.ParseBuffer(second.data(), static_cast<uint32_t>(second.size()), true), KRO_OK);
  EXPECT_EQ(Dump(ini), "a|j|1\na|k|2\nb|x|y\n");

  EXPECT_EQ(ini.Parse("", true), KRO_OK);
  EXPECT_EQ(Dump(ini), "a|j|1\na|k|2\nb|x|y\n");
  EXPECT_EQ(ini.Parse("", false), KRO_OK);
  EXPECT_EQ(Dump(ini), "");
}

TEST(IniFileTest, GetKeysByPrefixAndSuffix) {
  IniFile ini;
  ASSERT_EQ(ini.Parse("[s]\nreaderName=1\nreader=2\nName=3\n[empty]\n", false), KRO_OK);
  std::list<std::string> keys = {"old"};

  // The last argument picks the match: 1 keeps keys that start with the text and 0 keeps keys that
  // end with it. So Name gives Name alone with 1 but Name and readerName with 0. A null text lists
  // every key, and the output list is emptied first.
  EXPECT_EQ(ini.GetKeys("s", &keys, "Name", 1), KRO_OK);
  EXPECT_EQ(keys, (std::list<std::string>{"Name"}));
  EXPECT_EQ(ini.GetKeys("s", &keys, "Name", 0), KRO_OK);
  EXPECT_EQ(keys, (std::list<std::string>{"Name", "readerName"}));
  EXPECT_EQ(ini.GetKeys("s", &keys, "reader", 1), KRO_OK);
  EXPECT_EQ(keys, (std::list<std::string>{"reader", "readerName"}));
  EXPECT_EQ(ini.GetKeys("s", &keys, "longer than every key", 0), KRO_OK);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(ini.GetKeys("s", &keys, nullptr, 1), KRO_OK);
  EXPECT_EQ(keys, (std::list<std::string>{"Name", "reader", "readerName"}));

  keys = {"old"};
  // The header without keys made no section, so an empty and an absent section both give
  // KRO_E_EMPTY and an emptied list.
  EXPECT_EQ(ini.GetKeys("empty", &keys, nullptr, 0), KRO_E_EMPTY);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(ini.GetKeys("absent", &keys, nullptr, 0), KRO_E_EMPTY);
  EXPECT_EQ(ini.GetKeys(nullptr, &keys, nullptr, 0), KRO_E_INVALID_ARG);
}

TEST(IniFileTest, LookupsAndCaseFolding) {
  IniFile ini;
  ASSERT_EQ(ini.Parse("[S]\nProvider=x\n\xC4nderung=y\n", false), KRO_OK);
  std::string value = "old";

  // With folding off, a key that differs only in case is not found and value is cleared. With
  // folding on, Latin-1 letters fold too, so 0xE4 matches 0xC4.
  EXPECT_EQ(ini.GetValue("S", "provider", &value, false), KRO_E_EMPTY);
  EXPECT_EQ(value, "");
  EXPECT_EQ(ini.GetValue("S", "PROVIDER", &value, true), KRO_OK);
  EXPECT_EQ(value, "x");
  EXPECT_EQ(ini.GetValue("S", "\xE4NDERUNG", &value, true), KRO_OK);
  EXPECT_EQ(value, "y");
  EXPECT_EQ(ini.GetValue("s", "Provider", &value, true), KRO_E_EMPTY) << "sections match exactly";
  EXPECT_EQ(ini.GetValue(nullptr, "Provider", &value, false), KRO_E_INVALID_ARG);
  EXPECT_EQ(ini.GetValue("S", nullptr, &value, false), KRO_E_INVALID_ARG);

  EXPECT_TRUE(ini.HasSection("S"));
  EXPECT_FALSE(ini.HasSection("s"));
  EXPECT_FALSE(ini.HasSection(""));
  EXPECT_FALSE(ini.HasSection(nullptr));
  EXPECT_TRUE(ini.HasKey("S", "provider", true));
  EXPECT_FALSE(ini.HasKey("S", "provider", false));
  EXPECT_TRUE(ini.HasKey(std::string("S"), std::string("Provider"), false));
  EXPECT_FALSE(ini.HasKey(std::string("S"), std::string(""), true));
  EXPECT_FALSE(ini.HasKey(nullptr, "Provider", false));
  EXPECT_FALSE(ini.HasKey("T", "Provider", false));
}

TEST(IniFileTest, SetValueAndRemoveSection) {
  IniFile ini;
  // A null value stores an empty one, and the first SetValue for a name creates its section.
  EXPECT_EQ(ini.SetValue("a", "k", nullptr), KRO_OK);
  EXPECT_EQ(ini.SetValue("a", "k2", "v"), KRO_OK);
  EXPECT_EQ(ini.SetValue("b", "k", "w"), KRO_OK);
  EXPECT_EQ(ini.SetValue(nullptr, "k", "v"), KRO_E_INVALID_ARG);
  EXPECT_EQ(ini.SetValue("a", nullptr, "v"), KRO_E_INVALID_ARG);
  EXPECT_EQ(Dump(ini), "a|k|\na|k2|v\nb|k|w\n");

  EXPECT_EQ(ini.RemoveSection("absent"), KRO_OK);
  EXPECT_EQ(ini.RemoveSection("a"), KRO_OK);
  EXPECT_EQ(Dump(ini), "b|k|w\n");
  // A null name removes every section, while an absent name is not an error.
  EXPECT_EQ(ini.RemoveSection(nullptr), KRO_OK);
  EXPECT_EQ(Dump(ini), "");
  std::list<std::string> names = {"old"};
  EXPECT_EQ(ListSectionNames(ini, &names), KRO_OK);
  EXPECT_TRUE(names.empty());
}

TEST(IniFileTest, ExtractValue) {
  struct Case {
    const char* piece;
    bool ok;
    const char* value;
  };
  // Blanks are trimmed. When a quote is present, only the text between the first two quotes is
  // kept, so for x" a "y"z" the value is ' a '. An unclosed quote fails.
  const Case cases[] = {
      {"  a b  ", true, "a b"},
      {"   ", true, ""},
      {"x\" a \"y\"z\"", true, " a "},
      {"\"\"", true, ""},
      {"\"open", false, ""},
  };
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(IniFile::ExtractValue(c.piece, &value), c.ok) << c.piece;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.piece;
    }
  }
}

}  // namespace

namespace {

// A configuration file as saved on Windows: CRLF line ends, tabs and Latin-1
// letters, read through the file functions.
TEST(IniFileTest, ReadsAWindowsFile) {
  std::vector<char> bytes;
  // KRO_PLATFORM_DATA is a string literal joined with the relative path at compile time.
  ASSERT_EQ(ReadWholeFileUtf8(KRO_PLATFORM_DATA "/ini/latin1_crlf.cfg", &bytes), KRO_OK);
  IniFile ini;
  ASSERT_EQ(ini.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false), KRO_OK);
  // The literal is split after \xDF because a hex escape takes every following hex digit, and e
  // would otherwise join it. The Gr section sorts before Reader because G is below R.
  EXPECT_EQ(Dump(ini),
            "Gr\xFC\xDF" "e|Text|\xE4\xF6\xFC\n"
            "Reader|Name|Kartenleser \xC4 #1\n"
            "Reader|PollMs|1750\n"
            "Reader|key|5\n");
}

}  // namespace
