// Serial numbers as openssl prints them, turned into the INTEGER contents
// kro-host asks the CRL module about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/serial_text.h"

namespace krohost {
namespace {

// Writes two upper-case hex digits per octet in order. For example, the octets 0A FF give "0AFF",
// the form the expected contents use.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

TEST(SerialText, ContentsInLookupOrder) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> contents;  // hex
  };
  // Each expected list gives the lookup order. The minimal DER contents come first, then the typed
  // octets when leading zeros were typed. For example, "0005" gives 05, then 0005. Negatives are
  // two's complement in the fewest octets: -81 is -129, which is below the one-octet minimum of
  // -128, so it becomes FF7F. "(Negative)" gives the magnitude: 7FC5EE…EF inverted to 803A11…10,
  // plus one, is 803A11…11.
  const Case cases[] = {
      {"top bit set gets its sign octet", "A1B2C3D4", {"00A1B2C3D4"}},
      {"sign octet given", "00A1B2C3D4", {"00A1B2C3D4"}},
      {"0x, lower case", "0xa1b2c3d4", {"00A1B2C3D4"}},
      {"0X", "0XA1B2C3D4", {"00A1B2C3D4"}},
      {"colons", "a1:b2:c3:d4", {"00A1B2C3D4"}},
      {"colons with the sign octet", "00:a1:b2:c3:d4", {"00A1B2C3D4"}},
      {"odd digits", "abcde", {"0ABCDE"}},
      {"one digit", "1", {"01"}},
      {"zero", "0", {"00"}},
      {"zero octets", "0000", {"00", "0000"}},
      {"minus zero", "-0", {"00"}},
      {"extra zeros typed are looked up too", "0005", {"05", "0005"}},
      {"extra zeros before a top bit", "0000FF", {"00FF", "0000FF"}},
      {"FF is 255", "FF", {"00FF"}},
      {"7F stays", "7F", {"7F"}},
      {"minus one", "-1", {"FF"}},
      {"minus five", "-05", {"FB"}},
      {"minus 0x80 is one octet", "-80", {"80"}},
      {"minus 0x81 needs two", "-81", {"FF7F"}},
      {"minus 0xFF", "-0xFF", {"FF01"}},
      {"minus 0x100", "-100", {"FF00"}},
      {"minus 0x8000", "-8000", {"8000"}},
      {"negative with leading zeros typed", "-0005", {"FB"}},
      {"negative long", "-a1:b2:c3:d4", {"FF5E4D3C2C"}},
      // x509 -text: the magnitude of a negative serial longer than 8 octets.
      {"(Negative) as x509 -text prints it", "(Negative)7f:c5:ee:ee:ee:ee:ee:ee:ee:ee:ee:ef",
       {"803A11111111111111111111"}},
      {"(Negative) and a space", "(Negative) 7f:c5:ee:ee:ee:ee:ee:ee:ee:ee:ee:ef",
       {"803A11111111111111111111"}},
      {"(Negative) without colons", "(Negative)7FC5EEEEEEEEEEEEEEEEEEEF",
       {"803A11111111111111111111"}},
      {"(Negative) with the top bit set", "(Negative)80:00:00:00:00:00:00:00:01",
       {"FF7FFFFFFFFFFFFFFFFF"}},
      {"(Negative) one", "(Negative)01", {"FF"}},
  };
  // Every case must parse, and each failure carries the case's name.
  for (const Case& c : cases) {
    std::vector<std::string> contents;
    ASSERT_TRUE(SerialContents(c.text, &contents)) << c.name;
    std::vector<std::string> hex;
    for (const std::string& content : contents) hex.push_back(Hex(content));
    EXPECT_EQ(hex, c.contents) << c.name;
  }
}

// The inverse of Hex for an even number of digits. It reads pairs, so "FF7F" becomes FF 7F, and an
// odd trailing digit is dropped.
std::string Octets(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// A serial is shown as --serial takes it back: typed as shown, it is looked
// up under the octets the list holds.
TEST(SerialText, ShownAsTypedBack) {
  struct Case {
    const char* name;
    // The contents as the list holds them, written in the hex form that Hex produces.
    const char* content;  // hex
    const char* shown;
  };
  const Case cases[] = {
      {"minus one", "FF", "-01"},
      {"minus five", "FB", "-05"},
      {"-128 in one octet", "80", "-80"},
      {"-129 in two", "FF7F", "-81"},
      {"-32768", "8000", "-8000"},
      {"long negative", "803A11111111111111111111", "-7FC5EEEEEEEEEEEEEEEEEEEF"},
      {"positive with its sign octet", "00FF", "00FF"},
      {"positive, odd digits", "0ABCDE", "0ABCDE"},
      {"zero", "00", "00"},
  };
  // Each case is a round trip. The shown text, parsed again, must give the original octets as its
  // first lookup.
  for (const Case& c : cases) {
    const std::string content = Octets(c.content);
    EXPECT_EQ(ShownSerial(content), c.shown) << c.name;
    std::vector<std::string> typed;
    ASSERT_TRUE(SerialContents(ShownSerial(content), &typed)) << c.name;
    ASSERT_FALSE(typed.empty()) << c.name;
    EXPECT_EQ(Hex(typed.front()), c.content) << c.name;
  }
  // Octets that DER leaves out stay visible, and the sign with them.
  EXPECT_EQ(ShownSerial(Octets("FFFB")), "-0005");
  // A leading zero octet that DER would leave out stays in the shown text. In the same way, FFFB
  // shows as -0005 above.
  EXPECT_EQ(ShownSerial(Octets("0005")), "0005");
  // Empty contents show as empty text.
  EXPECT_EQ(ShownSerial(""), "");
}

TEST(SerialText, MalformedTextIsRefused) {
  // The cases cover the empty text, a bare prefix or sign, stray blanks, misplaced or empty colon
  // groups, groups that are not two digits, signs in the wrong place, and non-hex characters.
  const char* const cases[] = {"",     "0x",  "-",     "-0x",   "--5",    "0x-5", "12zz",
                               " 12",  "12 ", "a1:",   ":a1",   "a1::b2", "1:a2", "a1:b",
                               "12.5", "+5",  "0x0x1", "a1-b2", "g",
                               // "(Negative)" takes digits, once, and one space at most.
                               "(Negative)", "(Negative) ", "(Negative)  05", "-(Negative)05",
                               "(Negative)-05", "(Negative)(Negative)05", " (Negative)05",
                               "(negative)05", "(Negative05", "Negative)05"};
  for (const char* text : cases) {
    // The output vector starts out non-empty, so the test shows that a refusal clears it rather
    // than leaving earlier contents behind.
    std::vector<std::string> contents{"left over"};
    EXPECT_FALSE(SerialContents(text, &contents)) << '"' << text << '"';
    EXPECT_TRUE(contents.empty()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace krohost
