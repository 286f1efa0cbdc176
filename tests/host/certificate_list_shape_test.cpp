// The outer shape of a CRL: SEQUENCE { SEQUENCE, SEQUENCE, BIT STRING }, of
// definite or indefinite lengths, and nothing else inside it.
#include "host/certificate_list_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "host/der_reader.h"

namespace krohost {
namespace {

// A SEQUENCE with one INTEGER in it, enough to fill the first place.
const std::string kTbs = DerEncode(0x30, DerEncode(0x02, "\x05"));
const std::string kAlgorithm = DerEncode(0x30, DerEncode(0x06, "\x2A\x03"));
// A BIT STRING whose unused-bit count is 00, followed by one octet.
const std::string kSignature = DerEncode(0x03, std::string("\x00\x01", 2));
// The end-of-contents octets that close an indefinite length.
const std::string kEnd("\x00\x00", 2);

// Indefinite(0x30, x) gives 30 80 x 00 00: the tag, 80 for an indefinite length, the content, then
// end-of-contents.
std::string Indefinite(unsigned char tag, const std::string& content) {
  return std::string(1, static_cast<char>(tag)) + "\x80" + content + kEnd;
}

TEST(CertificateListShape, ThreeElementsUnderASequence) {
  // The three parts in their definite form and in order. Tag 0x23 in the cases is a constructed
  // BIT STRING, which still counts as the signature when its own length is indefinite.
  const std::string three = kTbs + kAlgorithm + kSignature;
  const struct {
    const char* name;
    std::string der;
    bool shaped;
  } cases[] = {
      {"definite", DerEncode(0x30, three), true},
      {"definite, data after it", DerEncode(0x30, three) + "\x30\x00", true},
      {"indefinite", Indefinite(0x30, three), true},
      {"indefinite, the long-form end", "\x30\x80" + three + std::string("\x00\x81\x00", 3), true},
      {"indefinite parts",
       Indefinite(0x30, Indefinite(0x30, DerEncode(0x02, "\x05")) + kAlgorithm +
                            Indefinite(0x23, kSignature)),
       true},
      {"a SET", DerEncode(0x31, three), false},
      {"a context tag", DerEncode(0xA0, three), false},
      {"a fourth element", DerEncode(0x30, three + DerEncode(0x30, three)), false},
      {"a fourth element, indefinite", Indefinite(0x30, three + kTbs), false},
      {"two elements", DerEncode(0x30, kTbs + kAlgorithm), false},
      {"one octet inside after them", DerEncode(0x30, three + kEnd.substr(1)), false},
      {"an OCTET STRING signature", DerEncode(0x30, kTbs + kAlgorithm + DerEncode(0x04, "")),
       false},
      {"a SET for tbsCertList", DerEncode(0x30, DerEncode(0x31, "") + kAlgorithm + kSignature),
       false},
      {"cut short", DerEncode(0x30, three).substr(0, 10), false},
      {"indefinite, never closed", "\x30\x80" + three, false},
      {"a part past its list", "\x30\x05" + three, false},
      {"nothing", "", false},
  };
  // Octets after the outer element are not looked at. One octet left inside it after the three
  // parts, or a part running past the outer length, means it is no list.
  for (const auto& c : cases) {
    EXPECT_EQ(IsCertificateListShape(c.der), c.shaped) << c.name;
  }
}

}  // namespace
}  // namespace krohost
