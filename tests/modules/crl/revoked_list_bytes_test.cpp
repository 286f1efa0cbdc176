// The revoked list read from its bytes: which lists the reader takes, which
// it refuses or leaves to the parse tree, and the plan that leaves exactly
// the list undecoded.
#include "modules/crl/model/revoked_list_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/modules/crl/crl_der_builder.h"

namespace crltest {
namespace {

// kDate is a UTCTime (tag 0x17) of 13 characters, 15 octets with its header; kSerial is the
// INTEGER 05 that ReadList looks up, kept apart from the good entry's serial 01.
const std::string kDate = Tlv(0x17, "230101100000Z");
const std::string kSerial = Tlv(0x02, "\x05");

// Builds a revoked entry for serial 05 with kDate and a crlEntryExtensions SEQUENCE around
// `extensions`, so each case varies only the extension bytes.
std::string Entry(const std::string& extensions) {
  return Tlv(0x30, kSerial + kDate + Tlv(0x30, extensions));
}

// When serial 05 is not found, time stays empty and reason stays kNoReason; total is filled only
// when the list was accepted.
struct Read {
  bool ok;
  uint32_t total;  // distinct serials once finished
  std::string time;
  uint8_t reason;
};

// Reads a list of one good entry (serial 01) and `odd`; the answer for
// serial 05 when it is listed.
Read ReadList(const std::string& odd) {
  const std::string der = Tlv(0x30, RevokedEntry({"\x01"}) + odd);
  crl::RevokedSerialIndex index;
  // Only an accepted list is finished and queried; on refusal the caller compares `ok` alone.
  Read r{crl::AddRevokedListBytes(der, 0, index), 0, "", crl::kNoReason};
  if (!r.ok) return r;
  // Finish runs before any lookup. Its result is compared as the count of distinct serials: 2 when
  // the odd entry adds 05, 1 when it is skipped or repeats 01.
  r.total = index.Finish();
  size_t at = 0;
  // The string_view is given its length explicitly so the lookup key is exactly one octet; `at`
  // receives the position that TimeAt and ReasonAt read.
  if (index.Find(std::string_view("\x05", 1), &at, nullptr)) {
    r.time = std::string(index.TimeAt(at));
    r.reason = index.ReasonAt(at);
  }
  return r;
}

TEST(RevokedListBytesTest, EntriesTakenRefusedOrLeftToTheTree) {
  // Reason cases show that only a lone ENUMERATED extnValue under the reason OID sets the reason.
  // A long-form length (0A 81 01 04) still gives 4; a trailing octet, an INTEGER, or the OID
  // written as a UTF8String gives kNoReason. In the leading-zeros case, 83 00 00 13 is a length of
  // 19: the serial 02 81 01 05 is 4 octets and kDate is 15. A wrong serial tag drops the entry
  // (total 1), but a wrong date tag only drops the time.
  const struct {
    const char* name;
    std::string odd;
    bool ok;
    uint32_t total;
    const char* time;
    uint8_t reason;
  } cases[] = {
      {"plain entry", Tlv(0x30, kSerial + kDate), true, 2, "230101100000Z", crl::kNoReason},
      {"reason", Entry(Extension("2.5.29.21", Tlv(0x0A, "\x01"))), true, 2, "230101100000Z", 1},
      {"critical reason", Entry(Extension("2.5.29.21", Tlv(0x0A, "\x06"), true)), true, 2,
       "230101100000Z", 6},
      {"reason with a long-form length",
       Entry(Extension("2.5.29.21", std::string("\x0A\x81\x01\x04", 4))), true, 2,
       "230101100000Z", 4},
      {"reason value with trailing octets",
       Entry(Extension("2.5.29.21", Tlv(0x0A, "\x01") + std::string(1, '\0'))), true, 2,
       "230101100000Z", crl::kNoReason},
      {"reason value as INTEGER", Entry(Extension("2.5.29.21", Tlv(0x02, "\x01"))), true, 2,
       "230101100000Z", crl::kNoReason},
      {"reason OID in a string",
       Entry(Tlv(0x30, Tlv(0x0C, "2.5.29.21") + Tlv(0x04, Tlv(0x0A, "\x01")))), true, 2,
       "230101100000Z", crl::kNoReason},
      {"OID inside the extnValue", Entry(Extension("2.5.29.21", Oid("1.2"))), true, 2,
       "230101100000Z", crl::kNoReason},
      {"long-form lengths with leading zeros",
       std::string("\x30\x83\x00\x00", 4) + std::string(1, static_cast<char>(19)) +
           std::string("\x02\x81\x01\x05", 4) + kDate,
       true, 2, "230101100000Z", crl::kNoReason},
      {"GeneralizedTime date", Tlv(0x30, kSerial + Tlv(0x18, "20230101100000Z")), true, 2,
       "20230101100000Z", crl::kNoReason},
      {"date with a wrong tag", Tlv(0x30, kSerial + Tlv(0x04, "230101100000Z")), true, 2, "",
       crl::kNoReason},
      {"serial with a wrong tag", Tlv(0x30, Tlv(0x04, "\x05") + kDate), true, 1, "",
       crl::kNoReason},
      {"primitive element in the list", Tlv(0x02, "\x05"), true, 1, "", crl::kNoReason},
      {"duplicate of the first entry", RevokedEntry({"\x01"}), true, 1, "", crl::kNoReason},
      // Refused as the parser refuses them.
      {"entry past the list's end", std::string("\x30\x10", 2) + kSerial, false, 0, "", 0},
      {"length above INT32_MAX", std::string("\x30\x84\x80\x00\x00\x00", 6) + kSerial, false, 0,
       "", 0},
      {"length of 2^64 - 1", std::string("\x30\x88\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10), false, 0,
       "", 0},
      {"nine length octets", std::string("\x30\x89\x00\x00\x00\x00\x00\x00\x00\x00\x00", 11), false,
       0, "", 0},
      {"truncated header", std::string("\x30", 1), false, 0, "", 0},
      {"high tag number", Tlv(0x30, kSerial + kDate + std::string("\x1F\x01\x00", 3)), false, 0,
       "", 0},
      {"end-of-contents in a definite entry", Tlv(0x30, kSerial + std::string(2, '\0')), false, 0,
       "", 0},
      {"NULL with content", Tlv(0x30, kSerial + kDate + Tlv(0x05, "x")), false, 0, "", 0},
      {"malformed OID", Entry(Tlv(0x30, Tlv(0x06, "\x2A\x80") + Tlv(0x04, ""))), false, 0, "", 0},
      {"non-minimal OID", Entry(Tlv(0x30, Tlv(0x06, "\x80\x55\x1D\x15") + Tlv(0x04, ""))), false, 0,
       "", 0},
      // Left to the parse tree: what this reader does not handle.
      {"indefinite entry", std::string("\x30\x80", 2) + kSerial + kDate + std::string(2, '\0'),
       false, 0, "", 0},
      {"two-byte tag", Tlv(0x30, kSerial + kDate + std::string("\x5F\x20\x01\x41", 4)), false, 0,
       "", 0},
      {"extnValue an OID itself", Entry(Tlv(0x30, Oid("2.5.29.21") + Oid("1.2"))), false, 0, "",
       0},
  };
  // When either side says not ok, only `ok` is compared, because total, time and reason mean
  // nothing for a refused list.
  for (const auto& c : cases) {
    const Read r = ReadList(c.odd);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (!c.ok || !r.ok) continue;
    EXPECT_EQ(r.total, c.total) << c.name;
    EXPECT_EQ(r.time, c.time) << c.name;
    EXPECT_EQ(r.reason, c.reason) << c.name;
  }
}

// The second argument is the offset of the list element. At list.size() there is no element, an
// OCTET STRING is primitive, the one-octet-short copy runs past its end, and a 0xFFFFFFFF length
// has no contents behind it. All four are refused.
TEST(RevokedListBytesTest, ListElementItselfIsChecked) {
  crl::RevokedSerialIndex index;
  const std::string list = Tlv(0x30, RevokedEntry({"\x01"}));
  EXPECT_TRUE(crl::AddRevokedListBytes(list, 0, index));
  EXPECT_FALSE(crl::AddRevokedListBytes(list, list.size(), index));  // nothing there
  EXPECT_FALSE(crl::AddRevokedListBytes(Tlv(0x04, "x"), 0, index));  // not constructed
  EXPECT_FALSE(crl::AddRevokedListBytes(list.substr(0, list.size() - 1), 0, index));
  EXPECT_FALSE(crl::AddRevokedListBytes(std::string("\x30\x84\xFF\xFF\xFF\xFF", 6), 0, index));
}

// The plan succeeds and stores the issuer Name's size in `limit` only while the revoked list is
// the largest element. It fails when the issuer outweighs the list, when there is no list, on
// empty input and on half a CRL; `limit` is not checked after a failure.
TEST(RevokedListBytesTest, PlanLeavesExactlyTheLargestListUndecoded) {
  std::string entries;
  // Forty entries with one-octet serials 01 to 28 hex, so the list is larger than the default
  // issuer.
  for (int i = 0; i < 40; ++i) entries += RevokedEntry({std::string(1, static_cast<char>(i + 1))});
  CrlSpec spec;
  unsigned limit = 0;
  const std::string crl = BuildCrl(spec, entries);
  ASSERT_TRUE(crl::PlanRevokedListSkip(crl, &limit));
  // The largest element beside the list: the issuer Name.
  EXPECT_EQ(limit, spec.issuer.size());

  CrlSpec heavy;
  // The issuer's contents alone are 10 octets longer than every entry together, so the list is no
  // longer the largest element.
  heavy.issuer = Utf8Name(std::string(entries.size() + 10, 'x'));
  EXPECT_FALSE(crl::PlanRevokedListSkip(BuildCrl(heavy, entries), &limit));
  CrlSpec none;
  none.revokedPresent = false;
  EXPECT_FALSE(crl::PlanRevokedListSkip(BuildCrl(none), &limit));
  EXPECT_FALSE(crl::PlanRevokedListSkip(std::string(), &limit));
  EXPECT_FALSE(crl::PlanRevokedListSkip(crl.substr(0, crl.size() / 2), &limit));
}

}  // namespace
}  // namespace crltest
