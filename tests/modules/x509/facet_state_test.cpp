// The certificate module's FacetTable in every handle state: each of the 57
// slots on unknown, opened, decoded, partly decoded and closed handles, with
// the status it gives and what it leaves in its outputs. Also the module's
// face to the host: its table, its identity and its open and close rules.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "kernel/contract/host_words.h"
#include "tests/modules/x509/facet_support.h"

namespace x509test {
namespace {

// Expected status per slot: O KRO_OK, I KRO_E_INVALID_ARG, N KRO_E_NO_VALUE,
// S KRO_E_NOT_SUPPORTED, D KRO_E_DECODE, - not called here.
using Row = std::array<char, 58>;  // 57 slots and the terminator

kroStatus Expected(char code) {
  switch (code) {
    case 'O':
      return KRO_OK;
    case 'I':
      return KRO_E_INVALID_ARG;
    case 'N':
      return KRO_E_NO_VALUE;
    case 'S':
      return KRO_E_NOT_SUPPORTED;
    case 'D':
      return KRO_E_DECODE;
  }
  return 0;
}

std::string Name(kroStatus s) { return krohost::StatusName(s); }

// Calls every slot the row names and checks its status, that a failure
// resets every output and that an answer has a value.
void CheckRow(int32_t handle, const char* row, bool emptyListsAllowed) {
  ASSERT_EQ(std::string(row).size(), 57u);
  for (size_t slot = 0; slot < 57; ++slot) {
    if (row[slot] == '-') continue;
    SCOPED_TRACE("slot " + std::to_string(slot));
    const SlotCall call = CallSlot(slot, handle);
    EXPECT_EQ(Name(call.status), Name(Expected(row[slot])));
    EXPECT_TRUE(call.outputsReset) << "a failed slot left a stale output";
    const bool list = slot == x509::kSlotGetIssuerAttrs || slot == x509::kSlotGetSubjectAttrs ||
                      slot == x509::kSlotGetSubjectAltName;
    const bool valueless = slot == x509::kSlotDecode || slot == x509::kSlotNotSupported34 ||
                           slot == x509::kSlotNotSupported35 || slot == x509::kSlotNotSupported36;
    if (call.status == KRO_OK && !valueless && !(list && emptyListsAllowed)) {
      EXPECT_TRUE(call.hasValue) << "an answer without a value";
    }
  }
}

// Slots 0-3 are the exports and the open; slot 28 closes.
//                                  0         1         2         3         4         5
//                                  0123456789012345678901234567890123456789012345678901234567
constexpr const char* kNoSchema = "----IIIIIIIIIIIIIIIIIIIIIIII-IIIIISSSIIIIIIIIIIIIIIIIIIII";
constexpr const char* kOpened = "-----IIIIIIIIIIIIIIIIIIIIIII-IIIIISSSIIIIIIIIIIIIIIIIIIII";
constexpr const char* kFullV3 = "----OOOIOOOIOOOOOOOOOOOIIOOO-OOOOOSSSOONOOONOOOOOONNOOOOO";
// serial_wrong_tag: the decode stops at the serial; certificate, TBS, the
// first TBS element and the version stay set, everything else is unset.
constexpr const char* kPartial = "----IOOIIIIIIOIOOOOIIINIIONN-OIINISSSNONNNNNNNONNNNNONNNO";

TEST(CertFacetStates, UnknownHandlesFailEverySlot) {
  for (const int32_t handle : {0, -1, 12345, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE("handle " + std::to_string(handle));
    CheckRow(handle, kNoSchema, false);
    EXPECT_EQ(CallSlot(x509::kSlotClose, handle).status, KRO_OK);
  }
}

TEST(CertFacetStates, OpenedButNotDecoded) {
  int32_t h = -1;
  ASSERT_EQ(Module().Open(Fixture("full_v3.der"), &h), KRO_OK);
  CheckRow(h, kOpened, false);
  // The first decode then succeeds.
  EXPECT_EQ(Module().Decode(h), KRO_OK);
  EXPECT_EQ(Module().Close(h), KRO_OK);
}

TEST(CertFacetStates, Decoded) {
  const int32_t h = OpenDecoded(Fixture("full_v3.der"));
  ASSERT_GT(h, 0);
  CheckRow(h, kFullV3, false);
  EXPECT_EQ(Module().Close(h), KRO_OK);
}

TEST(CertFacetStates, PartlyDecodedAnswersFromWhatItHolds) {
  kroStatus decode = 0;
  const int32_t h = OpenDecoded(Fixture("serial_wrong_tag.der"), &decode);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Name(decode), Name(KRO_E_INVALID_ARG));
  CheckRow(h, kPartial, true);
  EXPECT_EQ(Module().Close(h), KRO_OK);
}

TEST(CertFacetStates, ClosedHandleIsUnknown) {
  const int32_t h = OpenDecoded(Fixture("full_v3.der"));
  ASSERT_GT(h, 0);
  ASSERT_EQ(Module().Close(h), KRO_OK);
  CheckRow(h, kNoSchema, false);
  EXPECT_EQ(Module().Close(h), KRO_OK) << "closing twice";
}

// A root that is no SEQUENCE: the decode fails before anything is set, and
// a twin holding text from an earlier call is cleared, not answered with it.
TEST(CertFacetStates, EmptyModelLeavesNoStaleTwinText) {
  kroStatus decode = 0;
  const int32_t h = OpenDecoded(std::string("\xA0\x03\x02\x01\x05", 5), &decode);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Name(decode), Name(KRO_E_INVALID_ARG));
  std::string out = "text of an earlier call";
  EXPECT_EQ(Name(Module().Twin(x509::kSlotGetDerStr, h, &out)), Name(KRO_E_NO_VALUE));
  EXPECT_TRUE(out.empty());
  std::string xml;
  EXPECT_EQ(Module().Text(x509::kSlotGetXml, h, &xml), KRO_OK);
  EXPECT_EQ(xml.rfind("\n<Certificate>\n<Version val=\"1\"/>\n<SerNumb val=\"\"/>\n", 0), 0u);
  Module().Close(h);
}

// Queries and the document decode extension values as temporary handles of
// the module's registry; none may outlive its call. A leftover entry would
// take a handle number: the next open would then not reuse the closed one.
TEST(CertFacetStates, TemporaryHandlesAreRemoved) {
  for (const char* fixture : {"full_v3.der", "duplicate_extensions.der", "ca_self_issued.der",
                              "ec_named.der", "hostile_fields.der"}) {
    SCOPED_TRACE(fixture);
    const int32_t h = OpenDecoded(Fixture(fixture));
    ASSERT_GT(h, 0);
    for (size_t slot = x509::kSlotDecode; slot < x509::kCertSlotCount; ++slot) {
      if (slot != x509::kSlotClose) CallSlot(slot, h);
    }
    ASSERT_EQ(Module().Close(h), KRO_OK);
    int32_t next = -1;
    ASSERT_EQ(Module().Open(Fixture(fixture), &next), KRO_OK);
    EXPECT_EQ(next, h);
    Module().Close(next);
  }
}

// The module's table, written by Init at FacetBlock word 147.
TEST(CertFacetTable, InitWritesOnlyTheFiftySevenSlots) {
  const auto& m = Module().module();
  krohost::HostRecords records;
  records.facetBlock.fill(reinterpret_cast<Krnl::HostWord>(uintptr_t{0xAB}));
  ASSERT_EQ(m.init(records.context.data()), KRO_OK);
  for (size_t word = 0; word < Krnl::kFacetBlockWords; ++word) {
    const bool inTable = word >= Krnl::kFacetBlockX509Word &&
                         word < Krnl::kFacetBlockX509Word + x509::kCertSlotCount;
    if (!inTable) {
      EXPECT_EQ(records.facetBlock[word], reinterpret_cast<Krnl::HostWord>(uintptr_t{0xAB}))
          << "word " << word;
    }
  }
  Krnl::HostWord* table = records.facetBlock.data() + Krnl::kFacetBlockX509Word;
  EXPECT_EQ(table[0], reinterpret_cast<Krnl::HostWord>(m.init));
  EXPECT_EQ(table[1], reinterpret_cast<Krnl::HostWord>(m.getProvider));
  EXPECT_EQ(table[2], reinterpret_cast<Krnl::HostWord>(m.getFormat));
  for (size_t slot = 3; slot < x509::kCertSlotCount; ++slot) {
    EXPECT_NE(table[slot], nullptr) << "slot " << slot;
    EXPECT_EQ(table[slot], Module().table()[slot]) << "slot " << slot;
  }
  EXPECT_EQ(table[34], table[35]);
  EXPECT_EQ(table[35], table[36]);
  // The twins 44 and 45 are the subject encoding and the validity model, the
  // reverse of their C slots 14 and 12.
  std::string a;
  std::string b;
  const int32_t h = OpenDecoded(Fixture("full_v3.der"));
  ASSERT_EQ(Module().Twin(44, h, &a), KRO_OK);
  ASSERT_EQ(Module().Bytes(14, h, &b), KRO_OK);
  EXPECT_EQ(a, b);
  ASSERT_EQ(Module().Twin(45, h, &a), KRO_OK);
  EXPECT_EQ(a, "1.3.6.1.4.1.8301.3.5.1");
  Module().Close(h);
}

TEST(CertFacetTable, InitRefusesContextsWithoutFacetBlock) {
  const auto& m = Module().module();
  EXPECT_EQ(m.init(nullptr), KRO_E_INVALID_ARG);
  krohost::HostRecords records;
  records.context[Krnl::kHostContextFacetBlockWord] = nullptr;
  EXPECT_EQ(m.init(records.context.data()), KRO_E_INVALID_ARG);
}

TEST(CertFacetTable, IdentityTexts) {
  std::string provider;
  std::string format;
  EXPECT_EQ(Module().module().Provider(&provider), KRO_OK);
  EXPECT_EQ(Module().module().Format(&format), KRO_OK);
  EXPECT_EQ(provider, "Brenhold Tessaril AG");
  EXPECT_EQ(format, "Korvalis X509 Decoder");
}

TEST(CertOpen, RefusesEmptyNullAndNegativeInput) {
  const auto open = Module().Slot<x509::CertOpenFn>(x509::kSlotOpen);
  const char der[] = "\x30\x03\x02\x01\x05";
  int32_t h = 77;
  EXPECT_EQ(open(der, 0, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, -1) << "the handle output is reset";
  h = 77;
  EXPECT_EQ(open(der, -5, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, -1);
  h = 77;
  EXPECT_EQ(open(nullptr, 5, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(open(der, 5, nullptr), KRO_E_INVALID_ARG);
  // No constructed first byte and no PEM block: the input does not load.
  h = 77;
  EXPECT_EQ(open("\x02\x01\x05", 3, &h), KRO_E_INVALID_ARG);
  EXPECT_EQ(h, -1);
}

TEST(CertOpen, HandlesCountFromTheLargestOpenOne) {
  const std::string der = Fixture("full_v3.der");
  int32_t a = -1;
  int32_t b = -1;
  int32_t c = -1;
  ASSERT_EQ(Module().Open(der, &a), KRO_OK);
  ASSERT_EQ(Module().Open(der, &b), KRO_OK);
  ASSERT_EQ(Module().Open(der, &c), KRO_OK);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  Module().Close(c);
  int32_t d = -1;
  ASSERT_EQ(Module().Open(der, &d), KRO_OK);
  EXPECT_EQ(d, c);
  for (const int32_t h : {a, b, d}) Module().Close(h);
}

// Null output pointers are refused without a crash, on a decoded handle.
TEST(CertFacetNullOutputs, AreInvalidArguments) {
  using namespace x509;
  const auto& m = Module();
  const int32_t h = OpenDecoded(Fixture("full_v3.der"));
  ASSERT_GT(h, 0);
  void* p = nullptr;
  int32_t n = 0;
  char* t = nullptr;
  TextTuple* list = nullptr;
  ByteString* items = nullptr;
  for (const size_t slot : {5, 7, 8, 9, 10, 11, 12, 14, 18, 21, 23, 24, 29, 30, 31, 33}) {
    EXPECT_EQ(m.Slot<CertBytesFn>(slot)(h, nullptr, &n), KRO_E_INVALID_ARG) << slot;
    EXPECT_EQ(m.Slot<CertBytesFn>(slot)(h, &p, nullptr), KRO_E_INVALID_ARG) << slot;
    EXPECT_EQ(p, nullptr);
  }
  for (const size_t slot : {17, 20}) {
    EXPECT_EQ(m.Slot<CertTextFn>(slot)(h, nullptr, &n), KRO_E_INVALID_ARG) << slot;
    EXPECT_EQ(m.Slot<CertTextFn>(slot)(h, &t, nullptr), KRO_E_INVALID_ARG) << slot;
  }
  for (const size_t slot : {13, 15, 16}) {
    EXPECT_EQ(m.Slot<CertNameListFn>(slot)(h, nullptr, &n), KRO_E_INVALID_ARG) << slot;
    EXPECT_EQ(m.Slot<CertNameListFn>(slot)(h, &list, nullptr), KRO_E_INVALID_ARG) << slot;
  }
  for (const size_t slot : {26, 27}) {
    EXPECT_EQ(m.Slot<CertUrlsFn>(slot)(h, nullptr, &n), KRO_E_INVALID_ARG) << slot;
    EXPECT_EQ(m.Slot<CertUrlsFn>(slot)(h, &items, nullptr), KRO_E_INVALID_ARG) << slot;
  }
  for (size_t slot = kSlotGetDerStr; slot <= kSlotGetXmlStr; ++slot) {
    if (slot == kSlotGetSignatureStr) continue;
    EXPECT_EQ(m.Slot<CertStringFn>(slot)(h, nullptr), KRO_E_INVALID_ARG) << slot;
  }
  std::string s;
  EXPECT_EQ(m.Slot<CertSignatureStrFn>(47)(h, &s, nullptr, &s), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertIdFn>(6)(h, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertSignatureFn>(19)(h, &p, &n, nullptr, &n, &p, &n), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertPublicKeyFn>(22)(h, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertBasicConstraintsFn>(25)(h, &n, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertExtKeyUsageFn>(32)(h, nullptr, &list, &n), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertExtensionFn>(37)(h, nullptr, &items, &n), KRO_E_INVALID_ARG);
  EXPECT_EQ(m.Slot<CertExtensionFn>(37)(h, "2.5.29.14", &items, nullptr), KRO_E_INVALID_ARG);
  Module().Close(h);
}

}  // namespace
}  // namespace x509test
