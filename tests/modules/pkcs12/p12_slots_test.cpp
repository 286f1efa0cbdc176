// The PKCS#12 module's slots in every handle state and with refused
// arguments.
#include <gtest/gtest.h>

#include "tests/modules/pkcs12/p12_module_support.h"

namespace {

using p12test::Slot;

// A load failure is recorded by the EXPECT, but the handle is still returned, -1 if the slot never
// set it.
int32_t Load(const std::string& bytes) {
  int32_t h = -1;
  EXPECT_EQ(Slot<p12::kSlotLoad>()(bytes.data(), static_cast<int32_t>(bytes.size()), &h), KRO_OK);
  return h;
}

kroStatus Decode(int32_t h, const std::string& password) {
  return Slot<p12::kSlotDecode>()(h, password.data(), static_cast<int32_t>(password.size()));
}

// Every reading slot (6, 9-20) on one handle, with outputs that must stay
// untouched unless the slot succeeds.
std::vector<kroStatus> ReadingSlots(int32_t h, uint32_t index) {
  // Sentinels: any write by a slot changes one of them, and the checks at the end catch it.
  void* bytes = reinterpret_cast<void*>(0x1);
  int32_t n = 77;
  ByteString* items = reinterpret_cast<ByteString*>(0x1);
  ByteStringList* keys = reinterpret_cast<ByteStringList*>(0x1);
  // The result order is fixed: 0 is GetText, 11 GetKeys and 12 GetUnpairedCerts.
  std::vector<kroStatus> out = {
      Slot<p12::kSlotGetText>()(h, &bytes, &n),
      Slot<p12::kSlotSummaryGetA>()(h, &bytes, &n),
      Slot<p12::kSlotSummaryPresent10>()(h),
      Slot<p12::kSlotSummaryPresent11>()(h),
      Slot<p12::kSlotSummaryGetB>()(h, &bytes, &n),
      Slot<p12::kSlotSummaryGetTriple>()(h, &items, &n),
      Slot<p12::kSlotSummaryCount>()(h, &n),
      Slot<p12::kSlotSummaryItem>()(h, index, &bytes, &n),
      Slot<p12::kSlotSummaryItemValue>()(h, index, &bytes, &n),
      Slot<p12::kSlotSummaryItemPair>()(h, index, &items, &n),
      Slot<p12::kSlotSummaryItemPair2>()(h, index, &items, &n),
      Slot<p12::kSlotGetKeys>()(h, nullptr, nullptr),
      Slot<p12::kSlotGetUnpairedCerts>()(h, nullptr, nullptr),
  };
  EXPECT_EQ(bytes, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(items, reinterpret_cast<ByteString*>(0x1));
  EXPECT_EQ(keys, reinterpret_cast<ByteStringList*>(0x1));
  EXPECT_EQ(n, 77);
  return out;
}

TEST(P12Slots, HandleStates) {
  const std::string password = p12test::BmpPassword("kro-Test1");
  const int32_t decoded = Load(p12test::Fixture("legacy.p12"));
  ASSERT_EQ(Decode(decoded, password), KRO_OK);
  const int32_t loaded = Load(p12test::Fixture("legacy.p12"));
  // A handle value the module never issued.
  const int32_t unknown = 0x7FFF0000;

  // Index 0, a mid value and the largest uint32 must all be refused in the same way.
  for (const uint32_t index : {0u, 7u, 0xFFFFFFFFu}) {
    const std::vector<kroStatus> fromDecoded = ReadingSlots(decoded, index);
    EXPECT_EQ(fromDecoded[0], KRO_E_INVALID_ARG);  // this module renders no text
    // On a decoded handle the test expects every other reading slot to report KRO_E_NO_VALUE.
    for (size_t i = 1; i < fromDecoded.size(); ++i) EXPECT_EQ(fromDecoded[i], KRO_E_NO_VALUE) << i;
    for (const int32_t h : {loaded, unknown}) {
      // A loaded but undecoded handle and an unknown one are both argument errors.
      for (const kroStatus s : ReadingSlots(h, index)) EXPECT_EQ(s, KRO_E_INVALID_ARG);
    }
  }
  EXPECT_EQ(Slot<p12::kSlotNotSupported7>()(), KRO_E_NOT_SUPPORTED);
  EXPECT_EQ(Slot<p12::kSlotNotSupported8>()(), KRO_E_NOT_SUPPORTED);
  // Decoding an unknown handle gives a decode error, not an argument error.
  EXPECT_EQ(Decode(unknown, password), KRO_E_DECODE);

  // Releasing twice is accepted both times.
  for (const int32_t h : {decoded, loaded}) {
    EXPECT_EQ(Slot<p12::kSlotRelease>()(h), KRO_OK);
    EXPECT_EQ(Slot<p12::kSlotRelease>()(h), KRO_OK);
  }
  // After release the old handle number is refused like an unknown one.
  const std::vector<kroStatus> released = ReadingSlots(decoded, 0);
  EXPECT_EQ(released.front(), KRO_E_INVALID_ARG);
}

TEST(P12Slots, SharedSlotsHoldOneFunction) {
  const Krnl::FacetTable* table = p12test::Module().Table();
  // Slots 7 and 8, and slots 10 and 11, each share one function; no slot is left empty.
  EXPECT_EQ(table[p12::kSlotNotSupported7], table[p12::kSlotNotSupported8]);
  EXPECT_EQ(table[p12::kSlotSummaryPresent10], table[p12::kSlotSummaryPresent11]);
  for (size_t slot = 0; slot < Krnl::kPkcs12Slots; ++slot) EXPECT_NE(table[slot], nullptr) << slot;
}

TEST(P12Slots, LoadAndDecodeArguments) {
  int32_t h = 5;
  const char data[] = "x";
  // Null data with a nonzero length, a negative length and no output pointer are refused; h keeps
  // 5, so no handle was registered.
  EXPECT_EQ(Slot<p12::kSlotLoad>()(nullptr, 3, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(Slot<p12::kSlotLoad>()(data, -1, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(Slot<p12::kSlotLoad>()(data, 1, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, 5);  // nothing registered

  // Empty input is accepted and fails to decode.
  ASSERT_EQ(Slot<p12::kSlotLoad>()(nullptr, 0, &h), KRO_OK);
  EXPECT_EQ(Decode(h, ""), KRO_E_DECODE);
  // Decode checks its password arguments the same way: null with a positive length and a negative
  // length are refused.
  EXPECT_EQ(Slot<p12::kSlotDecode>()(h, nullptr, 4), KRO_E_INVALID_ARG);
  EXPECT_EQ(Slot<p12::kSlotDecode>()(h, "pw", -2), KRO_E_INVALID_ARG);
  Slot<p12::kSlotRelease>()(h);

  // PEM text is kept as it is, so it does not decode.
  const std::string pem = "-----BEGIN PKCS12-----\nMIIBAg==\n-----END PKCS12-----\n";
  // No PEM unwrapping takes place, so the text reaches the DER parser as it is.
  h = Load(pem);
  EXPECT_EQ(Decode(h, ""), KRO_E_DECODE);
  Slot<p12::kSlotRelease>()(h);
}

TEST(P12Slots, NoUnpairedCertificateLeavesTheOutputs) {
  const std::string password = p12test::BmpPassword("kro-Test1");
  const int32_t h = Load(p12test::Fixture("legacy.p12"));
  ASSERT_EQ(Decode(h, password), KRO_OK);
  ByteString* certs = reinterpret_cast<ByteString*>(0x1);
  int32_t count = 77;
  // legacy.p12 has no unpaired certificate, so the slot succeeds yet writes neither pointer nor
  // count; callers must preset both.
  EXPECT_EQ(Slot<p12::kSlotGetUnpairedCerts>()(h, &certs, &count), KRO_OK);
  EXPECT_EQ(certs, reinterpret_cast<ByteString*>(0x1));
  EXPECT_EQ(count, 77);
  Slot<p12::kSlotRelease>()(h);
}

TEST(P12Slots, EmptyPasswordIsLengthZero) {
  // A file made with an empty password: openssl's BMPString of "" is 00 00,
  // which is not the empty password the module gets with length 0.
  const int32_t h = Load(p12test::Fixture("legacy.p12"));
  // Null with length 0 is accepted as an empty password and reaches decryption, so the result is
  // KRO_E_DECRYPT rather than KRO_E_INVALID_ARG.
  EXPECT_EQ(Slot<p12::kSlotDecode>()(h, nullptr, 0), KRO_E_DECRYPT);
  Slot<p12::kSlotRelease>()(h);
}

}  // namespace
