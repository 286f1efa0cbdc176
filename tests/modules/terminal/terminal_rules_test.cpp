// The pure decisions: which states are reported, which mean a reader is
// gone, event records, status words, feature lists, reader information and
// control codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/terminal/pcsc_api.h"
#include "modules/terminal/terminal_rules.h"

namespace ecard {
namespace {

// Each case pairs a new reader state with the one seen before. Card arrivals, card removals, first
// states and reader loss are reported. A mute card, a release by another application and a card
// being taken in use are not reported, since the card stays present in each of these.
TEST(TerminalRules, ReportDecisions) {
  struct Case {
    const char* name;
    uint32_t next;
    uint32_t current;
    bool report;
  };
  // The "bad state" case shows that SCARD_STATE_UNAVAILABLE is reported even without
  // SCARD_STATE_CHANGED, while a repeated empty state with CHANGED is not.
  const Case cases[] = {
      {"first state with a card", SCARD_STATE_PRESENT | SCARD_STATE_CHANGED, 0, true},
      {"first state empty", SCARD_STATE_EMPTY | SCARD_STATE_CHANGED, 0, true},
      {"card arrives", SCARD_STATE_PRESENT | SCARD_STATE_CHANGED, SCARD_STATE_EMPTY, true},
      {"mute card arrives", SCARD_STATE_PRESENT | SCARD_STATE_MUTE | SCARD_STATE_CHANGED,
       SCARD_STATE_EMPTY, false},
      {"card leaves", SCARD_STATE_EMPTY | SCARD_STATE_CHANGED, SCARD_STATE_PRESENT, true},
      {"other application releases the card", SCARD_STATE_PRESENT | SCARD_STATE_CHANGED,
       SCARD_STATE_PRESENT | SCARD_STATE_INUSE, false},
      {"released and unpowered: not a release", SCARD_STATE_PRESENT | SCARD_STATE_UNPOWERED,
       SCARD_STATE_PRESENT | SCARD_STATE_INUSE, false},
      {"card taken in use", SCARD_STATE_PRESENT | SCARD_STATE_INUSE | SCARD_STATE_CHANGED,
       SCARD_STATE_PRESENT, false},
      {"still empty", SCARD_STATE_EMPTY | SCARD_STATE_CHANGED, SCARD_STATE_EMPTY, false},
      {"windows removal", SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE | SCARD_STATE_CHANGED,
       SCARD_STATE_EMPTY, true},
      {"pcsc-lite removal", SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_CHANGED,
       SCARD_STATE_PRESENT, true},
      {"bad state", SCARD_STATE_UNAVAILABLE, SCARD_STATE_EMPTY, true},
  };
  for (const Case& c : cases) {
    // The case name is printed on failure, so a failing row can be found without an index.
    EXPECT_EQ(ShouldReportState(c.next, c.current), c.report) << c.name;
  }
}

TEST(TerminalRules, GoneStates) {
  struct Case {
    const char* name;
    uint32_t state;
    bool gone;
  };
  // A reader counts as gone only when SCARD_STATE_CHANGED is set together with
  // SCARD_STATE_UNAVAILABLE and either SCARD_STATE_IGNORE or SCARD_STATE_UNKNOWN. Any of these
  // bits alone, or the pair without CHANGED, is not gone. Extra bits, such as PRESENT and a value
  // in the upper 16 bits, do not change the answer.
  const Case cases[] = {
      {"windows pattern", SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE | SCARD_STATE_CHANGED, true},
      {"pcsc-lite pattern", SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_CHANGED,
       true},
      {"with a card and a counter",
       0x00030000u | SCARD_STATE_PRESENT | SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE |
           SCARD_STATE_CHANGED,
       true},
      {"unavailable alone", SCARD_STATE_UNAVAILABLE | SCARD_STATE_CHANGED, false},
      {"unknown alone", SCARD_STATE_UNKNOWN | SCARD_STATE_CHANGED, false},
      {"ignore alone", SCARD_STATE_IGNORE | SCARD_STATE_CHANGED, false},
      {"unchanged", SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReaderGoneState(c.state), c.gone) << c.name;
}

TEST(TerminalRules, EventRecords) {
  // A 300-character name is longer than the record can hold, so the record keeps 255 characters
  // and puts a terminating NUL at index 255.
  const std::string longName(300, 'R');
  const uint8_t atr[] = {0x3B, 0x81, 0x01, 0x41, 0xC1};
  TerminalEventRecord r = MakeEventRecord(longName, atr, sizeof(atr));
  EXPECT_EQ(r.marker, 1);
  EXPECT_EQ(std::string(r.readerName), std::string(255, 'R'));
  EXPECT_EQ(r.readerName[255], '\0');
  EXPECT_EQ(r.atrLength, 5u);
  EXPECT_EQ(std::memcmp(r.atr, atr, 5), 0);
  // The byte after the copied ATR is zero, so the record is zero-filled beyond the data.
  EXPECT_EQ(r.atr[5], 0);

  // A null ATR pointer with a nonzero length gives length 0 instead of a read through the pointer.
  r = MakeEventRecord("Reader", nullptr, 12);
  EXPECT_EQ(r.atrLength, 0u) << "no ATR bytes, no length";
  // Only the first byte is 1 and the rest are zero. The 300 bytes are clamped to the record's
  // 256-byte ATR field.
  const uint8_t big[300] = {1};
  r = MakeEventRecord("Reader", big, sizeof(big));
  EXPECT_EQ(r.atrLength, 256u) << "clamped to the record";
}

TEST(TerminalRules, StatusWordSplit) {
  struct Case {
    const char* name;
    std::string answer;
    bool split;
    std::string rest;
    int sw1;  // -1: untouched
    int sw2;
  };
  // With split requested and at least two bytes present, the last two bytes move into sw1 and sw2
  // and are cut from the answer. One byte or an empty answer leaves everything untouched. With
  // split false, even a trailing 90 00 stays in the answer.
  const Case cases[] = {
      {"90 00 alone", std::string("\x90\x00", 2), true, "", 0x90, 0x00},
      {"data and 6A 82", std::string("AB\x6A\x82", 4), true, "AB", 0x6A, 0x82},
      {"one byte", "X", true, "X", -1, -1},
      {"empty", "", true, "", -1, -1},
      {"not asked", std::string("AB\x90\x00", 4), false, std::string("AB\x90\x00", 4), -1, -1},
  };
  for (const Case& c : cases) {
    std::string answer = c.answer;
    // 0x55 is a sentinel that shows whether SplitStatusWord wrote the status bytes at all.
    uint8_t sw1 = 0x55;
    uint8_t sw2 = 0x55;
    SplitStatusWord(&answer, &sw1, &sw2, c.split);
    EXPECT_EQ(answer, c.rest) << c.name;
    EXPECT_EQ(sw1, c.sw1 < 0 ? 0x55 : c.sw1) << c.name;
    EXPECT_EQ(sw2, c.sw2 < 0 ? 0x55 : c.sw2) << c.name;
  }
}

TEST(TerminalRules, FeatureLists) {
  // Holds two six-byte entries, each a tag, a length byte of 4 and four value bytes. The value
  // bytes 00 31 35 30 read as 0x00313530.
  const uint8_t two[] = {0x06, 0x04, 0x00, 0x31, 0x35, 0x30, 0x20, 0x04, 0x00, 0x31, 0x35, 0x31};
  std::vector<FeatureEntry> entries;
  ASSERT_EQ(ParseFeatureList(two, sizeof(two), &entries), KRO_OK);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], FeatureEntry(0x06, 0x00313530u));
  EXPECT_EQ(entries[1], FeatureEntry(0x20, 0x00313531u));

  // The bytes 42 33 00 12 become 0x42330012, with the first byte most significant.
  const uint8_t ccid[] = {0x12, 0x04, 0x42, 0x33, 0x00, 0x12};
  ASSERT_EQ(ParseFeatureList(ccid, sizeof(ccid), &entries), KRO_OK);
  EXPECT_EQ(entries[0].second, 0x42330012u) << "big-endian";

  struct Bad {
    const char* name;
    uint32_t length;
  };
  // A zero length, and any length that is not a whole number of six-byte entries, is refused. The
  // refusal also empties the entries that the call at 124 had filled.
  for (const Bad& b : {Bad{"empty", 0}, Bad{"seven bytes", 7}, Bad{"five bytes", 5},
                       Bad{"eleven bytes", 11}}) {
    EXPECT_EQ(ParseFeatureList(two, b.length, &entries), KRO_E_BAD_REQUEST) << b.name;
    EXPECT_TRUE(entries.empty()) << b.name;
  }
}

TEST(TerminalRules, ReaderInformationValues) {
  struct Case {
    std::string answer;
    std::string stored;
  };
  // The trailing two bytes are dropped only when they begin with 0x90 and data comes before them.
  // So ABC 90 00 keeps ABC and A 90 01 keeps A. A bare 90 00 stays whole, and a trailing 6A 82 is
  // kept as data.
  const Case cases[] = {
      {std::string("\x90\x00", 2), std::string("\x90\x00", 2)},
      {std::string("ABC\x90\x00", 5), "ABC"},
      {"AB\x6A\x82", "AB\x6A\x82"},
      {"A", "A"},
      {"", ""},
      {"A\x90\x01", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReaderInfoValue(c.answer), c.stored);
}

TEST(TerminalRules, ReaderLists) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> names;
  };
  // The list is NUL-separated names ended by an empty name, and parsing stops at the first empty
  // name, so B after a double NUL is lost. A missing final NUL or a missing list terminator still
  // yields the last name.
  const Case cases[] = {
      {"two readers", std::string("A\0B B\0\0", 7), {"A", "B B"}},
      {"one reader", std::string("Reader\0\0", 8), {"Reader"}},
      {"empty list", std::string("\0", 1), {}},
      {"nothing", "", {}},
      {"no final terminator", "Reader", {"Reader"}},
      {"no list terminator", std::string("A\0B", 3), {"A", "B"}},
      {"stops at the empty name", std::string("A\0\0B\0\0", 6), {"A"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitReaderList(c.list.data(), c.list.size()), c.names) << c.name;
  }
  // A null buffer gives an empty list whatever length is passed.
  EXPECT_TRUE(SplitReaderList(nullptr, 5).empty());
}

TEST(TerminalRules, ControlCodes) {
  struct Case {
    uint32_t code;
    uint32_t sent;
  };
  // Only codes whose top byte is 0x88 are rewritten, to top byte 0x42 with the low 24 bits kept,
  // as in 0x88000D48 becoming 0x42000D48. The neighbouring top bytes 0x87 and 0x89, codes that
  // already start with 0x42, and zero all pass unchanged.
  const Case cases[] = {
      {0x88000D48u, 0x42000D48u},  // GET_FEATURE_REQUEST
      {0x88000000u, 0x42000000u},
      {0x88FFFFFFu, 0x42FFFFFFu},
      {0x42000D48u, 0x42000D48u},
      {0x00313520u, 0x00313520u},
      {0x42330012u, 0x42330012u},
      {0x87FFFFFFu, 0x87FFFFFFu},
      {0x89000000u, 0x89000000u},
      {0u, 0u},
  };
  // std::hex makes a failing code print in the same hex form as the table.
  for (const Case& c : cases) EXPECT_EQ(MapControlCode(c.code), c.sent) << std::hex << c.code;
}

}  // namespace
}  // namespace ecard
