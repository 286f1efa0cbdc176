// What a file holds besides its one item: a second item counted by BEGIN
// lines or, of a certificate, by SEQUENCEs one after another; data after
// the item; the trust settings a TRUSTED CERTIFICATE block may hold.
#include "host/whole_file.h"

#include <gtest/gtest.h>

#include <string>

namespace krohost {
namespace {

using namespace std::string_literals;
using Kind = WholeFileFault::Kind;

const std::string kSeq = "\x30\x03\x02\x01\x05"s;        // SEQUENCE { INTEGER 5 }
const std::string kIndefinite = "\x30\x80\x02\x01\x05\x00\x00"s;
const std::string kSettings = "\x30\x02\x30\x00"s;       // SEQUENCE { SEQUENCE {} }

InputLayout Pem(std::string_view label, size_t blocks) {
  InputLayout layout;
  layout.pem.pem = true;
  layout.pem.label = label;
  layout.pem.labelledBlocks = blocks;
  return layout;
}

TEST(WholeFile, CertificatesAreCountedAtEveryDoor) {
  const InputLayout der;
  InputLayout base64OfPem = Pem("CERTIFICATE", 1);
  base64OfPem.base64 = true;
  const struct {
    const char* name;
    InputLayout layout;
    std::string der;
    Kind kind;
    std::string holds;
  } cases[] = {
      {"one DER certificate", der, kSeq, Kind::kNone, ""},
      {"one, then padding", der, kSeq + "\0\0\r\n \t"s, Kind::kNone, ""},
      {"two DER certificates", der, kSeq + kSeq, Kind::kBlocks, " holds 2 certificates"},
      {"three, the first of indefinite length", der, kIndefinite + kSeq + kSeq, Kind::kBlocks,
       " holds 3 certificates"},
      {"two, then data", der, kSeq + kSeq + "!", Kind::kBlocks, " holds 2 certificates"},
      {"one, then an INTEGER", der, kSeq + "\x02\x01\x05"s, Kind::kDataAfter,
       " holds data after its certificate"},
      {"one, then a SEQUENCE cut short", der, kSeq + "\x30\x05\x02\x01"s, Kind::kDataAfter,
       " holds data after its certificate"},
      {"padding between two", der, kSeq + "\n" + kSeq, Kind::kDataAfter,
       " holds data after its certificate"},
      {"two BEGIN lines, the first block's body one", Pem("CERTIFICATE", 2), kSeq, Kind::kBlocks,
       " holds 2 certificates"},
      {"one block whose body holds two", Pem("CERTIFICATE", 1), kSeq + kSeq, Kind::kBlocks,
       " holds 2 certificates"},
      {"Base64 of PEM of two blocks", [&] {
         InputLayout layout = base64OfPem;
         layout.pem.labelledBlocks = 2;
         return layout;
       }(), kSeq, Kind::kBlocks, " is Base64 of PEM that holds 2 certificates"},
      {"a block of another label only", Pem("", 0), kSeq + kSeq, Kind::kDataAfter,
       " holds data after its certificate"},
      {"trust settings in a TRUSTED CERTIFICATE block", Pem("TRUSTED CERTIFICATE", 1),
       kSeq + kSettings, Kind::kNone, ""},
      {"settings twice", Pem("TRUSTED CERTIFICATE", 1), kSeq + kSettings + kSettings,
       Kind::kDataAfter, " holds data after its certificate"},
      {"settings, then an octet", Pem("TRUSTED CERTIFICATE", 1), kSeq + kSettings + "!",
       Kind::kDataAfter, " holds data after its certificate"},
      {"settings in a CERTIFICATE block", Pem("CERTIFICATE", 1), kSeq + kSettings,
       Kind::kBlocks, " holds 2 certificates"},
      {"two TRUSTED CERTIFICATE blocks", Pem("TRUSTED CERTIFICATE", 2), kSeq + kSettings,
       Kind::kBlocks, " holds 2 certificates"},
  };
  for (const auto& c : cases) {
    const WholeFileFault fault = WholeFileFaultOf(c.layout, c.der, kCertificateItem);
    EXPECT_EQ(fault.kind, c.kind) << c.name;
    EXPECT_EQ(fault.holds, c.holds) << c.name;
    // A second certificate is told whether or not the first decodes.
    const WholeFileFault early = LayoutOrCountFault(c.layout, c.der, kCertificateItem);
    EXPECT_EQ(early.kind == Kind::kBlocks, c.kind == Kind::kBlocks) << c.name;
  }
  EXPECT_TRUE(WholeFileFaultOf(Pem("TRUSTED CERTIFICATE", 1), kSeq + kSettings, kCertificateItem)
                  .settings);
  EXPECT_FALSE(WholeFileFaultOf(Pem("TRUSTED CERTIFICATE", 1), kSeq, kCertificateItem).settings);
}

// A list's DER is not counted: what follows it is data after it, as before;
// its second block is a second list.
TEST(WholeFile, ListsCountBlocksOnly) {
  const InputLayout der;
  EXPECT_EQ(WholeFileFaultOf(der, kSeq + kSeq, kCrlItem).holds, " holds data after its CRL");
  EXPECT_EQ(LayoutOrCountFault(der, kSeq + kSeq, kCrlItem).kind, Kind::kNone);
  EXPECT_EQ(WholeFileFaultOf(Pem("X509 CRL", 2), kSeq, kCrlItem).holds, " holds 2 CRLs");
}

// The layout's fault is told before any count.
TEST(WholeFile, LayoutFirst) {
  InputLayout layout = Pem("CERTIFICATE", 2);
  layout.pem.markerAndMore = true;
  const WholeFileFault fault = LayoutOrCountFault(layout, kSeq + kSeq, kCertificateItem);
  EXPECT_EQ(fault.kind, Kind::kLayout);
  EXPECT_EQ(fault.holds, " holds a line with more than a PEM marker on it");
}

// DER holds a BEGIN line where openssl would find one of the item's labels:
// the marker itself, or the label followed by 00, which ends the name it
// compares. The line is shown as openssl reads it, its end stripped.
// A SEQUENCE that holds `text` in an OCTET STRING.
std::string Holding(const std::string& text) {
  const auto length = [](size_t n) {
    return n < 0x80 ? std::string(1, static_cast<char>(n))
                    : "\x82"s + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF);
  };
  const std::string octets = "\x04" + length(text.size()) + text;
  return "\x30" + length(octets.size()) + octets;
}

TEST(WholeFile, DerHoldingABeginLineAsOpensslReadsIt) {
  const std::string pad(254, 'a');
  const struct {
    const char* name;
    std::string der;
    const WholeFileItem& item;
    std::string line;  // "" : no BEGIN line
  } cases[] = {
      {"the marker", kSeq + "\n-----BEGIN X509 CRL-----\n", kCrlItem, "-----BEGIN X509 CRL-----"},
      {"the marker, more on its line", kSeq + "-----BEGIN X509 CRL-----abc", kCrlItem,
       "-----BEGIN X509 CRL-----"},
      {"the label, then 00", kSeq + "\n-----BEGIN X509 CRL\0-----\nMIIB"s, kCrlItem,
       "-----BEGIN X509 CRL\0-----"s},
      {"the label, then 00 x", kSeq + "-----BEGIN X509 CRL\0x-----\r\n"s, kCrlItem,
       "-----BEGIN X509 CRL\0x-----"s},
      {"the label, then 00 and blanks", kSeq + "-----BEGIN X509 CRL\0 hidden -----"s, kCrlItem,
       "-----BEGIN X509 CRL\0 hidden -----"s},
      {"octets stripped from the end", kSeq + "-----BEGIN X509 CRL\0-----\x80\xff\x01 \0\n"s,
       kCrlItem, "-----BEGIN X509 CRL\0-----"s},
      {"no closing dashes", kSeq + "-----BEGIN X509 CRL\0\0\0"s, kCrlItem,
       "-----BEGIN X509 CRL\0"s},
      {"a piece of 254 octets", kSeq + "-----BEGIN X509 CRL\0"s + pad + "-----", kCrlItem,
       "-----BEGIN X509 CRL\0"s + pad.substr(0, 254 - 20)},
      {"each certificate label", kSeq + "-----BEGIN TRUSTED CERTIFICATE\0-----"s,
       kCertificateItem, "-----BEGIN TRUSTED CERTIFICATE\0-----"s},
      {"the first of two", kSeq + "-----BEGIN X509 CERTIFICATE\0 a-----\n"s +
                               "-----BEGIN CERTIFICATE-----",
       kCertificateItem, "-----BEGIN X509 CERTIFICATE\0 a-----"s},
      {"a later line of the same label", kSeq + "-----BEGIN CERTIFICATEx-----" +
                                          "-----BEGIN CERTIFICATE\0-----"s,
       kCertificateItem, "-----BEGIN CERTIFICATE\0-----"s},
      {"another item's label", kSeq + "-----BEGIN X509 CRL-----", kCertificateItem, ""},
      {"the label with more before its end", kSeq + "-----BEGIN X509 CRLx-----", kCrlItem, ""},
      {"00 inside the label", kSeq + "-----BEGIN X509 CR\0-----"s, kCrlItem, ""},
      {"the label in small letters", kSeq + "-----BEGIN x509 crl\0-----"s, kCrlItem, ""},
      {"the label cut at the end", kSeq + "-----BEGIN X509 CRL", kCrlItem, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DerBeginLine(c.der, c.item), c.line) << c.name;
    const WholeFileFault fault = WholeFileFaultOf(InputLayout{}, Holding(c.der), c.item);
    EXPECT_EQ(fault.kind, c.line.empty() ? Kind::kNone : Kind::kDerBegin) << c.name;
  }
  // The line in a message, in printable ASCII between its quotes.
  EXPECT_EQ(WholeFileFaultOf(InputLayout{}, Holding("-----BEGIN X509 CRL\0\x1b]x-----"s), kCrlItem)
                .holds,
            " holds \"-----BEGIN X509 CRL\\x00\\x1B]x-----\" in its DER");
  // Of PEM, a BEGIN line in the block's body decoded is no fault of this kind.
  EXPECT_EQ(WholeFileFaultOf(Pem("X509 CRL", 1), kSeq, kCrlItem).kind, Kind::kNone);
}

// A fault quotes the line in printable ASCII, so that the file's octets can
// neither end its quotes nor reorder the terminal; a line openssl does not
// open is DER to the end of its piece, of which a few octets are shown.
TEST(WholeFile, ABeginLineIsQuotedInPrintableAscii) {
  const struct {
    const char* name;
    std::string line;
    std::string shown;
  } cases[] = {
      {"the marker", "-----BEGIN X509 CRL-----", "\"-----BEGIN X509 CRL-----\""},
      {"quotes and a backslash, opened",
       "-----BEGIN X509 CRL\0\" in its DER; it answers \"\\-----"s,
       R"("-----BEGIN X509 CRL\x00\" in its DER; it answers \"\\-----")"},
      {"right-to-left override and line separator, opened",
       "-----BEGIN CERTIFICATE\0\xE2\x80\xAE" "cba\xE2\x80\xA8-----"s,
       R"("-----BEGIN CERTIFICATE\x00\xE2\x80\xAEcba\xE2\x80\xA8-----")"},
      {"no closing dashes, long", "-----BEGIN X509 CRL\0\x30\x82\x01\x0A\x02\x01\x05\x06\x07"s,
       R"("-----BEGIN X509 CRL\x000\x82\x01\x0A\x02\x01\x05\x06"...)"},
      {"no closing dashes, a quote cut", "-----BEGIN X509 CRL\0abcdefg\"\"\""s,
       R"("-----BEGIN X509 CRL\x00abcdefg\""...)"},
      {"no closing dashes, short", "-----BEGIN X509 CRL\0abcdefgh"s,
       R"("-----BEGIN X509 CRL\x00abcdefgh")"},
      {"no closing dashes, 00 alone", "-----BEGIN X509 CRL\0"s, R"("-----BEGIN X509 CRL\x00")"},
      {"dashes before the end are not closing ones", "-----BEGIN X509 CRL\0-----abcdefghij"s,
       R"("-----BEGIN X509 CRL\x00-----abc"...)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownDerBeginLine(c.line), c.shown) << c.name;
  }
  // A line of a whole 254-octet piece is shown short.
  const std::string der = kSeq + "-----BEGIN X509 CRL\0"s + std::string(300, 'a');
  EXPECT_EQ(WholeFileFaultOf(InputLayout{}, Holding(der), kCrlItem).holds,
            " holds \"-----BEGIN X509 CRL\\x00aaaaaaaa\"... in its DER");
}

// A DER holding many starts of a label is looked at in one pass.
TEST(WholeFile, ManyStartsOfALabelAreSearchedInOnePass) {
  std::string der = kSeq;
  for (int i = 0; i < 200000; ++i) der += "-----BEGIN X509 CRL ";
  EXPECT_EQ(DerBeginLine(der, kCrlItem), "");
}

// A long run of small elements is walked once.
TEST(WholeFile, ManyElementsAreCountedInOnePass) {
  std::string der;
  for (int i = 0; i < 200000; ++i) der += "\x30\x00"s;
  EXPECT_EQ(WholeFileFaultOf(InputLayout{}, der, kCertificateItem).holds,
            " holds 200000 certificates");
}

}  // namespace
}  // namespace krohost
