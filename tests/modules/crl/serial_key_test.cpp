// SerialKey: how serial octets become keys, and keys back into serials.
#include "modules/crl/index/serial_key.h"

#include <gtest/gtest.h>

#include <string>

namespace crl {
namespace {

// Each int keeps only its low eight bits as the char, so 0xFF becomes the octet FF.
std::string Bytes(std::initializer_list<int> octets) {
  std::string out;
  for (int o : octets) out.push_back(static_cast<char>(o));
  return out;
}

// Up to four octets, number is the sign-extended value (FF gives 0xFFFFFFFF, 00 80 gives 0x80) and
// prefix is empty. A longer serial splits into the last four octets as number and everything
// before them as prefix. For example, 00 80 00 00 01 gives prefix 00 and number 0x80000001.
TEST(SerialKeyTest, SetSplitsPrefixAndNumber) {
  struct Case {
    const char* name;
    std::string serial;
    std::string prefix;
    uint32_t number;
  };
  const Case cases[] = {
      {"empty", "", "", 0},
      {"one octet", Bytes({0x05}), "", 5},
      {"one octet FF is -1", Bytes({0xFF}), "", 0xFFFFFFFFu},
      {"00 80 is 128", Bytes({0x00, 0x80}), "", 0x80},
      {"80 00 00 00 is -2^31", Bytes({0x80, 0x00, 0x00, 0x00}), "", 0x80000000u},
      {"four octets 7F FF FF FF", Bytes({0x7F, 0xFF, 0xFF, 0xFF}), "", 0x7FFFFFFFu},
      {"five octets", Bytes({0x00, 0x80, 0x00, 0x00, 0x01}), Bytes({0x00}), 0x80000001u},
      {"sixteen octets", std::string(12, '\x11') + Bytes({1, 2, 3, 4}), std::string(12, '\x11'),
       0x01020304u},
  };
  for (const Case& c : cases) {
    SerialKey key;
    // Stale values prove that Set overwrites both fields, including with the empty prefix and 0
    // that the empty serial gives.
    key.prefix = "stale";
    key.number = 99;
    key.Set(c.serial);
    EXPECT_EQ(key.prefix, c.prefix) << c.name;
    EXPECT_EQ(key.number, c.number) << c.name;
  }
}

// The number is compared first: 01 00 00 00 02 has the larger value but number 2, so it sorts
// before 03. On equal numbers, prefixes compare as unsigned bytes, a proper prefix sorts first,
// and no key is less than itself.
TEST(SerialKeyTest, LessComparesNumberBeforePrefix) {
  SerialKey low;  // 01 00 00 00 02: low word 2
  low.Set(Bytes({0x01, 0x00, 0x00, 0x00, 0x02}));
  SerialKey three;
  three.Set(Bytes({0x03}));
  EXPECT_TRUE(SerialKey::Less(low, three));
  EXPECT_FALSE(SerialKey::Less(three, low));

  SerialKey shortPrefix;
  shortPrefix.prefix = Bytes({0x01});
  shortPrefix.number = 7;
  SerialKey longPrefix = shortPrefix;
  longPrefix.prefix = Bytes({0x01, 0x00});
  SerialKey highByte = shortPrefix;
  highByte.prefix = Bytes({0xF0});
  EXPECT_TRUE(SerialKey::Less(shortPrefix, longPrefix));  // a proper prefix first
  EXPECT_TRUE(SerialKey::Less(longPrefix, highByte));     // unsigned bytes
  EXPECT_FALSE(SerialKey::Less(shortPrefix, shortPrefix));
}

// The offset is added to number before the text is rebuilt. A four-octet key stays a signed 32-bit
// value, so 7FFFFFFF + 1 reads -2^31 and FFFFFFFF + 1 reads 0. The hex output is minimal two's
// complement, so 7F + 1 needs 00 80. In the five-octet case, offset 1 turns low word 80000001 into
// 80000002 under prefix 00.
TEST(SerialKeyTest, ToDecimalAndHexRebuildTheSerial) {
  struct Case {
    const char* name;
    std::string serial;
    uint32_t offset;
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {
      {"00 FF FF FF FF", Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 0, "4294967295", "00FFFFFFFF"},
      {"FF is -1", Bytes({0xFF}), 0, "-1", "FF"},
      {"offset 1 of 00 80 00 00 01", Bytes({0x00, 0x80, 0x00, 0x00, 0x01}), 1, "2147483650",
       "0080000002"},
      {"zero", Bytes({0x00}), 0, "0", "00"},
      {"7FFFFFFF + 1 wraps to -2^31", Bytes({0x7F, 0xFF, 0xFF, 0xFF}), 1, "-2147483648",
       "80000000"},
      {"FFFFFFFF + 1 is 0", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 1, "0", "00"},
      {"127 + 1 needs a 00", Bytes({0x7F}), 1, "128", "0080"},
      {"five-octet negative", Bytes({0xFF, 0x00, 0x00, 0x00, 0x00}), 0, "-4294967296",
       "FF00000000"},
      {"non-minimal input is shortened", Bytes({0x00, 0x00, 0x00, 0x00, 0x05}), 0, "5", "05"},
      {"twenty octets", Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       0, "730750818665451459101842416358141509827966271487",
       "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"twenty octets negative", Bytes({0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0}),
       0, "-730750818665451459101842416358141509827966271488",
       "8000000000000000000000000000000000000000"},
      {"nine octets", Bytes({0x01, 0, 0, 0, 0, 0, 0, 0, 0}), 0, "18446744073709551616",
       "010000000000000000"},
      {"a group with inner zeros", Bytes({0x0D, 0xE0, 0xB6, 0xB3, 0xA7, 0x64, 0x00, 0x00, 0x00}),
       0, "256000000000000000000", "0DE0B6B3A764000000"},
  };
  for (const Case& c : cases) {
    SerialKey key;
    key.Set(c.serial);
    // Both texts come from the same key and offset, so every case checks that decimal and hex
    // agree on one value.
    EXPECT_EQ(SerialKeyToDecimal(key, c.offset), c.decimal) << c.name;
    EXPECT_EQ(SerialKeyToHex(key, c.offset), c.hex) << c.name;
  }
}

TEST(SerialKeyTest, HugeSerialGetsNoDecimalText) {
  // The decimal conversion is quadratic: a hostile serial gets hex only.
  SerialKey key;
  // A 100001-octet serial: decimal comes back empty while hex still gives two digits per octet,
  // 200002 characters.
  key.Set(std::string(1, '\x01') + std::string(100000, '\x00'));
  EXPECT_EQ(SerialKeyToDecimal(key, 0), "");
  EXPECT_EQ(SerialKeyToHex(key, 0).size(), 2u * 100001u);
}

}  // namespace
}  // namespace crl
