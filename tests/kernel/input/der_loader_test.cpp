// Input loader: DER cut to its first element, PEM decoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/asn1/parse_der.h"
#include "kernel/input/der_loader.h"
#include "tests/kernel/asn1/test_bytes.h"
#include "tests/kernel/input/pem_body_reference.h"

namespace {

namespace fs = std::filesystem;
using asn1test::Hex;
using asn1test::ReadFile;
using asn1test::ToHexText;

const fs::path kFixtures = fs::path(KRO_SOURCE_DIR) / "tests/data/asn1";

// Adapts a std::string to the pointer-and-signed-length form that LoadDerInput takes, so each
// table case can be passed as one value.
kroStatus Load(const std::string& input, std::string& out) {
  return Krnl::LoadDerInput(input.data(), static_cast<int64_t>(input.size()), out);
}

// Status and output of the loader on raw DER: on success the output holds the first element's
// octets, and a primitive first element gives KRO_OK with nothing in the output.
TEST(LoadDerInput, RawDer) {
  const std::string garbage = Hex("01 02 03 04 05 06 07 08 09 0A");
  // Worked cases: 30 03 declares three content octets, so 2 + 3 = 5 octets are kept and the ten
  // garbage octets are dropped. 30 82 01 00 declares 256 content octets but only ten follow, so
  // everything present is kept. 7F 21 is a two-octet tag whose length 03 covers 5F 20 00, giving
  // six octets and dropping FF FF. Eight length octets (88) are read, while nine (89) fail with
  // KRO_E_DECODE.
  const struct {
    const char* name;
    std::string input;
    kroStatus status;
    std::string out;
  } cases[] = {
      {"cut to the first element", Hex("30 03 02 01 05") + garbage, KRO_OK, Hex("30 03 02 01 05")},
      {"indefinite: the whole input", Hex("30 80 02 01 05 00 00 AA"), KRO_OK,
       Hex("30 80 02 01 05 00 00 AA")},
      {"primitive: nothing", Hex("02 01 05"), KRO_OK, ""},
      {"shorter than declared: what is there", Hex("30 82 01 00") + garbage, KRO_OK,
       Hex("30 82 01 00") + garbage},
      {"two-byte tag", Hex("7F 21 03 5F 20 00 FF FF"), KRO_OK, Hex("7F 21 03 5F 20 00")},
      {"giant length: what is there", Hex("30 88 FF FF FF FF FF FF FF FF 01 02"), KRO_OK,
       Hex("30 88 FF FF FF FF FF FF FF FF 01 02")},
      {"missing length", Hex("30"), KRO_E_DECODE, ""},
      {"length octets cut short", Hex("30 84 00 00"), KRO_E_DECODE, ""},
      {"nine length octets", Hex("30 89 00 00 00 00 00 00 00 00 00"), KRO_E_DECODE, ""},
      {"reserved length octet", Hex("30 FF 00"), KRO_E_DECODE, ""},
      {"high tag number", Hex("3F 22 00"), KRO_E_DECODE, ""},
  };
  for (const auto& c : cases) {
    // Seeded with text so that a passing case shows the loader replaced the output instead of
    // appending to it.
    std::string out = "previous";
    EXPECT_EQ(Load(c.input, out), c.status) << c.name;
    // Only successful cases fix the output; for failures the table records the status alone.
    if (c.status == KRO_OK) {
      // Comparing hex text makes a mismatch readable octet by octet.
      EXPECT_EQ(ToHexText(out), ToHexText(c.out)) << c.name;
    }
  }
}

// Null data and lengths of zero or below are all refused as an invalid argument, and the output
// keeps its earlier contents.
TEST(LoadDerInput, RefusesNoInput) {
  std::string out = "kept";
  // 0x30 would begin a SEQUENCE, so each refusal below comes from the pointer or the length and
  // not from the content.
  const char byte = 0x30;
  EXPECT_EQ(Krnl::LoadDerInput(nullptr, 5, out), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::LoadDerInput(&byte, 0, out), KRO_E_INVALID_ARG);
  EXPECT_EQ(Krnl::LoadDerInput(&byte, -1, out), KRO_E_INVALID_ARG);
  // The most negative int64_t, which has no positive counterpart, is refused like -1.
  EXPECT_EQ(Krnl::LoadDerInput(&byte, INT64_MIN, out), KRO_E_INVALID_ARG);
  EXPECT_EQ(out, "kept");
}

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb", to check that CR LF line ends decode the
// same as LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(LoadDerInput, PemCertificate) {
  const std::string pem = ReadFile(kFixtures / "ec_cert.pem");
  const std::string der = ReadFile(kFixtures / "ec_cert.der");  // openssl's own conversion
  ASSERT_FALSE(pem.empty());
  ASSERT_FALSE(der.empty());
  // Every variant must decode to exactly the DER fixture: CR LF lines, a second certificate after
  // the first, and free text after the END line.
  for (const std::string& text : {pem, WithCrLf(pem),
                                  // later text, also after the END line, is read and cut off
                                  pem + pem, pem + "\n\ntrailing words\n"}) {
    // A fresh output for each variant, because the expected result is the fixture alone.
    std::string out;
    EXPECT_EQ(Load(text, out), KRO_OK);
    EXPECT_EQ(out, der);
  }
}

// The BEGIN line counts only on the first line, and a leading LF makes that line empty, so the
// text is read as raw DER.
TEST(LoadDerInput, BeginLineNotFirstIsRawInput) {
  const std::string pem = ReadFile(kFixtures / "ec_cert.pem");
  const std::string text = "\n" + pem;
  std::string body;
  EXPECT_FALSE(Krnl::ExtractPemBody(static_cast<int64_t>(text.size()), body, text.data()));
  EXPECT_TRUE(body.empty());
  std::string out;
  EXPECT_EQ(Load(text, out), KRO_OK);
  EXPECT_TRUE(out.empty());  // first byte 0x0A: a primitive, rejected by the caller
}

TEST(ExtractPemBody, Lines) {
  const struct {
    const char* name;
    std::string text;
    bool pem;
    std::string body;
  } cases[] = {
      {"begin anywhere on the first line", "xx -----BEGIN X-----\nTWFu\n-----END X-----\n", true,
       "Man"},
      {"blank, empty and CR line ends", "-----BEGIN X-----\r\n\r\nTW  \r\n\nFu\r\n-----END X-----",
       true, "Man"},
      {"no line feed at all", "-----BEGIN X-----", true, ""},
      {"lines after END still read", "-----BEGIN X-----\nTW\n-----END X-----\nFu\n", true, "Man"},
      {"not PEM", "TWFu\n-----BEGIN X-----\n", false, "unchanged"},
  };
  for (const auto& c : cases) {
    // PEM cases start from empty so the appended body can be compared directly, and non-PEM cases
    // start from a sentinel that must survive.
    std::string out = c.pem ? "" : "unchanged";
    EXPECT_EQ(Krnl::ExtractPemBody(static_cast<int64_t>(c.text.size()), out, c.text.data()), c.pem)
        << c.name;
    EXPECT_EQ(out, c.body) << c.name;
  }
  std::string out;
  // Null text and lengths of zero or below are refused even where the text begins with
  // "-----BEGIN".
  EXPECT_FALSE(Krnl::ExtractPemBody(5, out, nullptr));
  EXPECT_FALSE(Krnl::ExtractPemBody(0, out, "-----BEGIN"));
  EXPECT_FALSE(Krnl::ExtractPemBody(-3, out, "-----BEGIN"));
}

// The one-pass body against the reference (the lines joined, then Crypto++'s
// decoder), on texts that stress the line rules and the decoder's edges.
TEST(ExtractPemBody, AsCollectedLinesThroughCryptopp) {
  const std::string pem = ReadFile(kFixtures / "ec_cert.pem");
  ASSERT_FALSE(pem.empty());
  const std::string begin = "-----BEGIN X-----\n";
  // Each text starts as PEM, and its body is taken from the lines after the first. From the cases
  // above, TW and Fu on separate lines join into TWFu, which decodes to "Man", and a line holding
  // -----END is dropped while the lines after it are still read.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"certificate", pem},
      {"certificate, CR LF", WithCrLf(pem)},
      {"certificate twice", pem + pem},
      {"certificate without its last line feed", pem.substr(0, pem.size() - 1)},
      {"no final line feed", begin + "TWFu\nTWE"},
      {"CR LF and a CR alone", "-----BEGIN X-----\r\nTW\r\nFu\rTW\r\n-----END X-----\r\n"},
      {"= mid-text", begin + "TW=Fu\nTQ==TWFu\n=TWE\n"},
      {"= splitting a group across lines", begin + "TWF=\nuTW\n"},
      {"junk characters", begin + "T*W.F!u\n\x80\xffTW\tFu\n:\n"},
      {"END line in the middle", begin + "TWFu\n-----END X-----\nTWFu\n"},
      {"END inside a line with Base64 around it", begin + "TWFu\nTWFu-----ENDTWFu\nTQ==\n"},
      {"END at a line's end, no final feed", begin + "TWFu\nTWFu -----END"},
      {"a partial END marker is read", begin + "TW----EN\nFu\n"},
      {"one leftover character", begin + "TWFu\nT\n"},
      {"two leftover characters", begin + "TWFu\nTW\n"},
      {"three leftover characters", begin + "TWFu\nTWE\n"},
      {"leftovers spread over lines", begin + "T\nW\n\nF\n \nu\nT\n"},
      {"empty lines and blanks only", begin + "\n\n  \n\r\n"},
      {"first line only", "-----BEGIN X-----"},
      {"first line and a line feed", begin},
      {"Base64 on the first line is skipped", "-----BEGIN X----- TWFu\nTWE=\n"},
  };
  for (const auto& c : cases) {
    // ReferencePemBody leaves the PEM check to its caller, so each case first asserts that it is
    // taken for PEM.
    ASSERT_TRUE(Krnl::StartsAsPem(c.text.data(), static_cast<int64_t>(c.text.size()))) << c.name;
    const std::string want = ToHexText(pemtest::ReferencePemBody(c.text));
    std::string out;
    EXPECT_TRUE(Krnl::ExtractPemBody(static_cast<int64_t>(c.text.size()), out, c.text.data()))
        << c.name;
    EXPECT_EQ(ToHexText(out), want) << c.name;
    // A second run into a non-empty string checks that the body is appended after what is already
    // there and not written over it.
    std::string appended = "kept";
    Krnl::ExtractPemBody(static_cast<int64_t>(c.text.size()), appended, c.text.data());
    EXPECT_EQ(ToHexText(appended), ToHexText("kept") + want) << c.name;
  }
  // The text inside the string the body is appended to.
  std::string inside = begin + "TWFu\n";
  // The text and the output are the same string here, and the expected text followed by "Man"
  // shows the body comes from the text as it was before the append.
  Krnl::ExtractPemBody(static_cast<int64_t>(inside.size()), inside, inside.data());
  EXPECT_EQ(inside, begin + "TWFu\nMan");
}

// A SEQUENCE whose first line holds "-----BEGIN" (a name in a list, say)
// with the Base64 of another element after it and no line feed before it:
// DER when the SEQUENCE ends the input or only padding follows it, PEM
// otherwise, as the first line says.
TEST(LoadDerInput, DerWhoseFirstLineHoldsAPemHeader) {
  // SEQUENCE { INTEGER 7 }, the element the PEM reading decodes to.
  const std::string inner = Hex("30 03 02 01 07");
  // "MAMCAQc=" is the Base64 of inner.
  const std::string polyglot = Hex("30 1A") + Hex("0C 0C") + "-----BEGIN X" + Hex("04 0A") +
                               "\nMAMCAQc=\n";
  // 0x1A = 26 content octets: a UTF8String header 0C 0C and its 12 characters "-----BEGIN X", then
  // an OCTET STRING header 04 0A and its 10 octets of LF, eight Base64 characters and LF.
  ASSERT_EQ(polyglot.size(), 2u + 0x1A);
  // Nothing after the SEQUENCE, or only 00, blank and line-end octets, keeps the whole input as
  // DER. Any other octet, a truncated input, or a SET (0x31, the character '1') in place of the
  // SEQUENCE lets the first line make it PEM, which decodes to inner.
  const struct {
    const char* name;
    std::string input;
    bool pem;
    std::string out;
  } cases[] = {
      {"ends the input", polyglot, false, polyglot},
      {"sixteen 00 octets after it", polyglot + std::string(16, '\0'), false, polyglot},
      {"a line feed after it", polyglot + "\n", false, polyglot},
      {"blanks and line ends after it", polyglot + " \t\r\n ", false, polyglot},
      {"another octet after it", polyglot + "!", true, inner},
      {"padding, then another octet", polyglot + "\n!", true, inner},
      {"cut short", polyglot.substr(0, polyglot.size() - 1), true, inner},
      {"a SET is no list", "1" + polyglot.substr(1), true, inner},
  };
  for (const auto& c : cases) {
    const auto size = static_cast<int64_t>(c.input.size());
    // StartsAsPem picks the reading, and the loader succeeds either way, so only its output shows
    // which reading was taken.
    EXPECT_EQ(Krnl::StartsAsPem(c.input.data(), size), c.pem) << c.name;
    std::string out;
    EXPECT_EQ(Load(c.input, out), KRO_OK) << c.name;
    EXPECT_EQ(ToHexText(out), ToHexText(c.out)) << c.name;
  }
}

// What follows any constructed first element (FirstElementTail), and of a
// SEQUENCE alone (FirstSequenceTail): a list under another outer tag still
// has an end, and what follows it is told apart.
TEST(FirstElementTail, WhatFollowsTheFirstElement) {
  // Padding is 00, 09, 0A, 0D and 20 octets, from the second case, and any other octet after the
  // element gives kData. kNone comes from a primitive first element, a length that runs past the
  // input, an unclosed indefinite element, a bad length or no input.
  const struct {
    const char* name;
    std::string input;
    Krnl::DerTail tail;
  } cases[] = {
      {"alone", Hex("30 03 02 01 05"), Krnl::DerTail::kPadding},
      {"00 octets, blanks, line ends", Hex("30 03 02 01 05 00 09 0A 0D 20 00"),
       Krnl::DerTail::kPadding},
      {"a second element", Hex("30 03 02 01 05 30 03 02 01 06"), Krnl::DerTail::kData},
      {"one octet after padding", Hex("30 03 02 01 05 00 00 01"), Krnl::DerTail::kData},
      {"longer than the input", Hex("30 05 02 01 05"), Krnl::DerTail::kNone},
      {"indefinite, alone", Hex("30 80 02 01 05 00 00"), Krnl::DerTail::kPadding},
      {"indefinite, padding after it", Hex("30 80 02 01 05 00 00 00 00 0A"),
       Krnl::DerTail::kPadding},
      {"indefinite, a second list after it", Hex("30 80 02 01 05 00 00 30 03 02 01 06"),
       Krnl::DerTail::kData},
      {"indefinite, one octet after it", Hex("30 80 02 01 05 00 00 58"), Krnl::DerTail::kData},
      {"indefinite, never closed", Hex("30 80 02 01 05 00"), Krnl::DerTail::kNone},
      {"a SET alone", Hex("31 03 02 01 05"), Krnl::DerTail::kPadding},
      {"a SET, then padding", Hex("31 03 02 01 05 00 0A"), Krnl::DerTail::kPadding},
      {"a SET, then a list", Hex("31 03 02 01 05 30 03 02 01 06"), Krnl::DerTail::kData},
      {"a context tag, indefinite, then one octet", Hex("A0 80 02 01 05 00 00 58"),
       Krnl::DerTail::kData},
      {"a SEQUENCE, then a SET", Hex("30 03 02 01 05 31 03 02 01 06"), Krnl::DerTail::kData},
      {"primitive", Hex("04 01 00"), Krnl::DerTail::kNone},
      {"a SET longer than the input", Hex("31 05 02 01 05"), Krnl::DerTail::kNone},
      {"bad length", Hex("30 89 00 00 00 00 00 00 00 00 00"), Krnl::DerTail::kNone},
      {"giant length", Hex("30 88 FF FF FF FF FF FF FF FF 01"), Krnl::DerTail::kNone},
      {"no input", "", Krnl::DerTail::kNone},
  };
  for (const auto& c : cases) {
    const auto size = static_cast<int64_t>(c.input.size());
    EXPECT_EQ(Krnl::FirstElementTail(c.input.data(), size), c.tail) << c.name;
    // The same of a SEQUENCE; nothing of any other first element.
    EXPECT_EQ(Krnl::FirstSequenceTail(c.input.data(), size),
              c.input.starts_with('\x30') ? c.tail : Krnl::DerTail::kNone)
        << c.name;
  }
  // A null pointer with a nonzero length gives kNone from both.
  EXPECT_EQ(Krnl::FirstSequenceTail(nullptr, 5), Krnl::DerTail::kNone);
  EXPECT_EQ(Krnl::FirstElementTail(nullptr, 5), Krnl::DerTail::kNone);
}

// The end of an indefinite-length element is found by walking what it holds:
// 00 00 inside a definite child is content, not the end.
TEST(FirstElementEnd, DefiniteAndIndefinite) {
  // End is the offset just past the first constructed element, or 0 when there is none. For
  // example, 30 80 | 30 80 02 01 05 00 00 | A0 80 00 00 | 00 00 is 2 + 7 + 4 + 2 = 15. The
  // end-of-contents written in long form as 00 81 00 is accepted, giving 2 + 3 + 3 = 8, while 00
  // with content or with an indefinite length gives 0.
  const struct {
    const char* name;
    std::string input;
    uint64_t end;
  } cases[] = {
      {"definite", Hex("30 03 02 01 05 FF"), 5},
      {"definite, long form", Hex("30 81 03 02 01 05"), 6},
      {"definite, past the input", Hex("30 05 02 01 05"), 0},
      {"primitive", Hex("02 01 05"), 0},
      {"indefinite", Hex("30 80 02 01 05 00 00 FF"), 7},
      {"indefinite, empty", Hex("30 80 00 00 30 80 00 00"), 4},
      {"00 00 inside a definite child", Hex("30 80 04 02 00 00 00 00 AA"), 8},
      {"nested indefinite", Hex("30 80 30 80 02 01 05 00 00 A0 80 00 00 00 00 01"), 15},
      {"nested, outer never closed", Hex("30 80 30 80 02 01 05 00 00"), 0},
      {"00 with content", Hex("30 80 00 01 00 00 00"), 0},
      {"end-of-contents in the long form", Hex("30 80 02 01 05 00 81 00 FF"), 8},
      {"00 of indefinite length", Hex("30 80 00 80 00 00"), 0},
      {"indefinite primitive inside", Hex("30 80 04 80 00 00 00 00"), 0},
      {"child past the input", Hex("30 80 04 05 00 00"), 0},
      {"child with a bad length", Hex("30 80 04 89 00 00 00 00 00 00 00 00 00 00 00"), 0},
      {"header cut short", Hex("30"), 0},
      {"no input", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Krnl::FirstElementEnd(c.input.data(), static_cast<int64_t>(c.input.size())), c.end)
        << c.name;
  }
  // Deep nesting walks without recursion.
  std::string nested;
  // 100000 indefinite headers then 100000 end markers make 400000 octets, and the expected end is
  // all of them.
  for (int i = 0; i < 100000; ++i) nested += Hex("30 80");
  for (int i = 0; i < 100000; ++i) nested += Hex("00 00");
  EXPECT_EQ(Krnl::FirstElementEnd(nested.data(), static_cast<int64_t>(nested.size())),
            nested.size());
}

// An indefinite-length SEQUENCE followed by padding alone is DER, whatever
// its first line holds; followed by anything else, the first line decides.
TEST(StartsAsPem, IndefiniteSequence) {
  // An indefinite SEQUENCE holding a 12-character UTF8String "-----BEGIN X", closed by 00 00.
  const std::string list = Hex("30 80 0C 0C") + "-----BEGIN X" + Hex("00 00");
  EXPECT_FALSE(Krnl::StartsAsPem(list.data(), static_cast<int64_t>(list.size())));
  const std::string padded = list + "\r\n";
  EXPECT_FALSE(Krnl::StartsAsPem(padded.data(), static_cast<int64_t>(padded.size())));
  // '!' is not padding, so the first line decides and the text is taken for PEM.
  const std::string more = list + "!";
  EXPECT_TRUE(Krnl::StartsAsPem(more.data(), static_cast<int64_t>(more.size())));
}

TEST(LoadDerInput, PemWithEmptyBodyGivesNothing) {
  const std::string text = "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n";
  std::string out;
  EXPECT_EQ(Load(text, out), KRO_OK);
  // Nothing decoded: the raw text is examined, and "-" (0x2D) has the
  // constructed bit, so a prefix of the text comes out, which no parse accepts.
  EXPECT_EQ(out, text.substr(0, 2 + 0x2D));
  asn1::ParseResult result;
  EXPECT_FALSE(asn1::ParseDerTree(out, &result, nullptr, nullptr));
}

}  // namespace
