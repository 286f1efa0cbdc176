// INTEGER contents as decimal text: the sign, the octets a value needs, and
// values of any length against a decimal count made another way.
#include <gtest/gtest.h>

#include <string>

#include "host/integer_text.h"

namespace krohost {
namespace {

std::string Octets(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// 2^bits in decimal, by doubling a decimal string.
std::string PowerOfTwo(int bits) {
  std::string digits = "1";  // least significant first
  for (int b = 0; b < bits; ++b) {
    int carry = 0;
    for (char& d : digits) {
      const int twice = (d - '0') * 2 + carry;
      d = static_cast<char>('0' + twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) digits.push_back(static_cast<char>('0' + carry));
  }
  return std::string(digits.rbegin(), digits.rend());
}

TEST(IntegerText, ValuesAndSigns) {
  struct Case {
    const char* content;  // hex
    const char* text;
    size_t valueSize;
  };
  const Case cases[] = {
      {"", "", 0},
      {"00", "0", 1},
      {"0000", "0", 1},
      {"01", "1", 1},
      {"7F", "127", 1},
      {"0080", "128", 2},
      {"000080", "128", 2},
      {"0800", "2048", 2},
      {"0000000005", "5", 1},
      {"80", "-128", 1},
      {"FF", "-1", 1},
      {"FFFF", "-1", 1},
      {"FB", "-5", 1},
      {"FFFFFFFB", "-5", 1},
      {"FF7F", "-129", 2},
      {"FF80", "-128", 1},
      {"7FFFFFFFFFFFFFFF", "9223372036854775807", 8},
      {"8000000000000000", "-9223372036854775808", 8},
      {"008000000000000000", "9223372036854775808", 9},
      {"FF7FFFFFFFFFFFFFFF", "-9223372036854775809", 9},
      // Where the nine-digit pieces meet: their leading zeros stay.
      {"3B9AC9FF", "999999999", 4},
      {"3B9ACA00", "1000000000", 4},
      {"C4653600", "-1000000000", 4},
      {"0DE0B6B3A7640007", "1000000000000000007", 8},
      {"00FFFFFFFFFFFFFFFFFFFF", "1208925819614629174706175", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(IntegerText(Octets(c.content)), c.text);
    EXPECT_EQ(IntegerValueSize(Octets(c.content)), c.valueSize);
  }
}

// 2^bits, -2^bits and 2^bits - 1 across every octet and word boundary up
// to 300 bits, then in longer steps past 2,048 bits.
TEST(IntegerText, PowersOfTwoOfAnyLength) {
  for (int bits = 0; bits <= 2200; bits += (bits < 300 ? 1 : 97)) {
    SCOPED_TRACE(bits);
    const size_t size = static_cast<size_t>(bits / 8 + 1);
    // 2^bits - 1 in `size` octets: its top bit is clear, and its complement
    // is -2^bits.
    std::string belowPower(size, '\xFF');
    belowPower[0] = static_cast<char>((1 << (bits % 8)) - 1);
    std::string negativePower = belowPower;
    for (char& c : negativePower) c = static_cast<char>(~c);
    std::string power(size, '\0');
    power[0] = static_cast<char>(1 << (bits % 8));
    if (bits % 8 == 7) power.insert(0, 1, '\0');

    const std::string decimal = PowerOfTwo(bits);
    EXPECT_EQ(IntegerText(power), decimal);
    EXPECT_EQ(IntegerText(negativePower), "-" + decimal);
    std::string less = decimal;
    for (size_t i = less.size(); i-- > 0;) {
      if (less[i] != '0') {
        --less[i];
        break;
      }
      less[i] = '9';
    }
    if (less.size() > 1 && less[0] == '0') less.erase(0, 1);
    EXPECT_EQ(IntegerText(belowPower), less);
  }
}

}  // namespace
}  // namespace krohost
