// What a PEM text holds besides the block a question is answered from:
// marker lines judged by RFC 7468's form, octets that no text holds
// anywhere, and markers in the body that the body decoder would skip.
#include "host/pem_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace krohost {
namespace {

using namespace std::string_literals;

constexpr std::string_view kCrl[] = {"X509 CRL"};

TEST(PemLayout, MarkerLines) {
  const struct {
    const char* name;
    std::string line;
    bool marker;
  } cases[] = {
      {"BEGIN", "-----BEGIN X509 CRL-----", true},
      {"END", "-----END X509 CRL-----", true},
      {"trailing blanks and CR", "-----END X509 CRL----- \t\r", true},
      {"trailing 00 octets", "-----END X509 CRL-----\0\0"s, true},
      {"another label", "-----BEGIN RSA PRIVATE KEY-----", true},
      {"a hyphen inside the label", "-----BEGIN A-B-----", true},
      {"no label", "-----BEGIN -----", true},
      {"text after the marker", "-----BEGIN X509 CRL----- note", false},
      {"text before the marker", "note -----BEGIN X509 CRL-----", false},
      {"a blank before the marker", " -----BEGIN X509 CRL-----", false},
      {"DER inside the marker", "-----BEGIN X509 \x30\x03\x02\x01\x05 CRL-----", false},
      {"two blanks in the label", "-----BEGIN X509  CRL-----", false},
      {"a blank ending the label", "-----BEGIN X509 -----", false},
      {"a hyphen ending the label", "-----BEGIN X509------", false},
      {"no space after the word", "-----BEGINX509 CRL-----", false},
      {"four closing dashes", "-----BEGIN X509 CRL----", false},
      {"another word", "-----START X509 CRL-----", false},
      {"two markers", "-----END X509 CRL----------BEGIN X509 CRL-----", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPemMarkerLine(c.line), c.marker) << c.name;
  }
  EXPECT_TRUE(IsPemLine("-----END X509 CRL-----\0"s, "END", "X509 CRL"));
  EXPECT_FALSE(IsPemLine("-----END X509 CRL-----\x01", "END", "X509 CRL"));
}

PemLayout LayoutOf(const std::string& text) { return ScanPem(text, 0, kCrl).layout; }

TEST(PemLayout, WhatTheTextHoldsBesidesItsBlock) {
  const std::string begin = "-----BEGIN X509 CRL-----\n";
  const std::string body = "MAMCAQU=\n";
  const std::string end = "-----END X509 CRL-----\n";
  const struct {
    const char* name;
    std::string text;
    size_t blocks;
    bool control;
    bool markerAndMore;
    bool markerInBody;
  } cases[] = {
      {"one block", begin + body + end, 1, false, false, false},
      {"text around it, CR LF lines, 00 after it",
       "notes \xC3\xA4\n" + begin + body + end + "done\r\n\0\0"s, 1, false, false, false},
      {"another block beside it",
       begin + body + end + "-----BEGIN CERTIFICATE-----\n" + body + "-----END CERTIFICATE-----\n",
       1, false, false, false},
      {"two blocks", begin + body + end + begin + body + end, 2, false, false, false},
      {"DEL on a line before it", "note\x7F\n" + begin + body + end, 1, true, false, false},
      {"a control octet before its marker", "\x01" + begin + body + end, 0, true, true, false},
      {"DEL in its body",
       begin +
           "MAMC\x7F"
           "AQU=\n" +
           end,
       1, true, false, false},
      {"an escape after it", begin + body + end + "\x1B[0m\n", 1, true, false, false},
      {"text after the END marker", begin + body + "-----END X509 CRL----- x\n", 1, false, true,
       true},
      {"another END line in its body", begin + body + "-----END CERTIFICATE-----\n" + end, 1, false,
       false, true},
      {"a BEGIN line in its body", begin + "-----BEGIN CERTIFICATE-----\n" + body + end, 1, false,
       false, true},
      {"Base64 and a marker on one body line", begin + body + "MAMCAQY= -----END X\n" + end, 1,
       false, true, true},
      {"a marker with more in text after it", begin + body + end + "see -----END X-----\n", 1,
       false, true, false},
      {"no END line, a block after it", begin + body + "-----BEGIN A-----\n", 1, false, false,
       true},
  };
  for (const auto& c : cases) {
    const PemLayout layout = LayoutOf(c.text);
    EXPECT_TRUE(layout.pem) << c.name;
    EXPECT_EQ(layout.labelledBlocks, c.blocks) << c.name;
    EXPECT_EQ(layout.controlOctet, c.control) << c.name;
    EXPECT_EQ(layout.markerAndMore, c.markerAndMore) << c.name;
    EXPECT_EQ(layout.markerInBody, c.markerInBody) << c.name;
  }
}

// The body of the block holds Base64, blanks, line ends and the padding
// that completes the last group; the first octet or line that no two
// readers would read alike is named with its line.
TEST(PemLayout, BodyGrammar) {
  using Kind = Base64Fault::Kind;
  const std::string begin = "-----BEGIN X509 CRL-----\n";
  const std::string end = "-----END X509 CRL-----\n";
  const struct {
    const char* name;
    std::string body;
    Kind kind;
    unsigned char octet;
    size_t line;
  } cases[] = {
      {"Base64 and padding", "MAMC\nAQU=\n", Kind::kNone, 0, 0},
      {"blanks inside and after lines", "MA MC\t\r\nAQU= \r\n", Kind::kNone, 0, 0},
      {"an empty first line", "\nMAMCAQU=\n", Kind::kNone, 0, 0},
      {"a first line of blanks", " \t\nMAMCAQU=\n", Kind::kNone, 0, 0},
      {"two padding characters", "MAMCAQ==\n", Kind::kNone, 0, 0},
      {"no padding", "MAMCAQ\n", Kind::kNone, 0, 0},
      {"no body", "", Kind::kNone, 0, 0},
      {"a control octet, left to the octets no text holds", "MAMC\x01"
       "AQU=\n",
       Kind::kNone, 0, 0},
      {"00 inside a line", "MA\0MCAQU=\n"s, Kind::kOctet, 0x00, 2},
      {"00 ending a line", "MAMC\nAQU=\0\n"s, Kind::kOctet, 0x00, 3},
      {"a printable octet", "MAMC\nAQ:U=\n", Kind::kOctet, ':', 3},
      {"a hyphen", "MAMC-AQU=\n", Kind::kOctet, '-', 2},
      {"an octet above 7F", "MAMCAQU=\xC2\xA0\n", Kind::kOctet, 0xC2, 2},
      {"= inside a line", "MA=MCAQU\n", Kind::kPadding, 0, 2},
      {"a line of = between lines", "MAMC\n=\nAQU=\n", Kind::kPadding, 0, 3},
      {"a third =", "MAMCAQ==\n=\n", Kind::kPadding, 0, 2},
      {"= after a whole group", "MAMCAQU=\n=\n", Kind::kPadding, 0, 2},
      {"one = where two pad", "MAMCAQ=\n", Kind::kPadding, 0, 2},
      {"= on a line of its own", "MAMCAQU\n=\n", Kind::kNone, 0, 0},
      {"== over two lines, after a blank", "MAMCAQ \n=\n=\n", Kind::kNone, 0, 0},
      {"five =, a multiple of four with the characters", "MAMCAQU=\n====\n", Kind::kPadding, 0,
       2},
      {"nine =", "MAMCAQU=====\n====\n", Kind::kPadding, 0, 2},
      {"a line of ==== after ==", "MAMCAQ==\n====\n", Kind::kPadding, 0, 2},
      {"a last character of no octet", "MAMC\nA\n", Kind::kLoneCharacter, 0, 3},
      {"an empty line after the first", "MAMC\n\nAQU=\n", Kind::kEmptyLine, 0, 3},
      {"two empty first lines", "\n\nMAMCAQU=\n", Kind::kEmptyLine, 0, 3},
      {"a line of blanks after the first", "MAMC\n \r\nAQU=\n", Kind::kBlankLine, 0, 3},
      {"the first fault of two", "MAMC\n\nAQ!U=\n", Kind::kEmptyLine, 0, 3},
      // openssl reads a line in pieces of 254 octets: a first piece of
      // blanks alone ends its headers.
      {"a later line opening with 254 spaces", "MAMC\n" + std::string(254, ' ') + "AQU=\n",
       Kind::kLeadingBlanks, 0, 3},
      {"a later line opening with 254 tabs, CRs and spaces",
       "MAMC\n" + std::string(100, '\t') + std::string(100, '\r') + std::string(60, ' ') +
           "AQU=\n",
       Kind::kLeadingBlanks, 0, 3},
      {"a later line opening with 253 blanks", "MAMC\n" + std::string(253, ' ') + "AQU=\n",
       Kind::kNone, 0, 0},
      {"a first line opening with 254 blanks", std::string(254, ' ') + "MAMCAQU=\n", Kind::kNone,
       0, 0},
      {"254 blanks after a first character", "MAMC\nA" + std::string(254, ' ') + "QU=\n",
       Kind::kNone, 0, 0},
      {"a later line of 300 blanks alone", "MAMC\n" + std::string(300, ' ') + "\nAQU=\n",
       Kind::kBlankLine, 0, 3},
  };
  for (const auto& c : cases) {
    const Base64Fault fault = LayoutOf(begin + c.body + end).bodyFault;
    EXPECT_EQ(fault.kind, c.kind) << c.name;
    EXPECT_EQ(fault.octet, c.octet) << c.name;
    EXPECT_EQ(fault.line, c.line) << c.name;
  }
  // Without an END line the body runs to the end of the text: an empty
  // line at its end is in it. Without a block there is no body.
  const Base64Fault open = LayoutOf(begin + "MAMCAQU=\n\n").bodyFault;
  EXPECT_EQ(open.kind, Kind::kEmptyLine);
  EXPECT_EQ(open.line, 3u);
  EXPECT_EQ(LayoutOf("-----BEGIN A-----\nM!\n-----END A-----\n").bodyFault.kind, Kind::kNone);
}

// The block ends at an END line of its own label alone; without one, its
// body runs to the end of the text.
TEST(PemLayout, BlockBounds) {
  const std::string text = "x\n-----BEGIN X509 CRL-----\nAAAA\n-----END X509 CRL-----\nz";
  const PemBlock block = ScanPem(text, 0, kCrl).block;
  EXPECT_EQ(block.start, 2u);
  EXPECT_EQ(text.substr(block.bodyStart, block.bodyEnd - block.bodyStart), "AAAA\n");
  EXPECT_EQ(block.end, text.size() - 1);
  const std::string open = "-----BEGIN X509 CRL-----\nAAAA";
  const PemBlock unended = ScanPem(open, 0, kCrl).block;
  EXPECT_EQ(unended.bodyEnd, open.size());
  EXPECT_EQ(unended.end, open.size());
  EXPECT_EQ(ScanPem("-----BEGIN CRL-----\n", 0, kCrl).block.start, std::string_view::npos);
}

// Each line is looked at once: a long line of markers and dashes costs no
// more than its length.
TEST(PemLayout, LongLinesOfMarkers) {
  std::string line;
  for (int i = 0; i < 200000; ++i) line += "-----BEGIN ";
  line += std::string(1 << 20, '-');
  const PemLayout layout = LayoutOf(line + "\n" + line);
  EXPECT_TRUE(layout.markerAndMore);
  EXPECT_EQ(layout.labelledBlocks, 0u);
}

}  // namespace
}  // namespace krohost
