// The host-contract piece instantiated with the real contracts of four
// modules (their own slots replaced by stand-ins). The host records are raw
// word arrays indexed by literal numbers, so a drifting header shows.
#include "kernel/contract/decoder_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/export/export_alloc.h"

namespace {

// StandIn returns KRO_E_NOT_SUPPORTED. Its address is the value the tests look for in each slot a
// module writes.
kroStatus StandIn() { return KRO_E_NOT_SUPPORTED; }

// Writes &StandIn into every slot in [From, To) except Skip. OcspRequestModule passes 3 as Skip,
// so that slot keeps whatever the table held.
template <size_t From, size_t To, size_t Skip = Krnl::kNoHostSlot>
void WriteStandIns(const Krnl::FacetTableWriter& table) {
  for (size_t slot = From; slot < To; ++slot) {
    if (slot != Skip) table.Set(slot, &StandIn);
  }
}

// Each module struct pairs a contract with a WriteSlots. CertModule fills slots 3 to 56, TspModule
// and MatcherModule fill 3 to 5, and OcspRequestModule fills 4 to 9.
struct CertModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kX509Contract;
  static void WriteSlots(const Krnl::FacetTableWriter& t) { WriteStandIns<3, 57>(t); }
};
struct TspModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kTspRequestContract;
  static void WriteSlots(const Krnl::FacetTableWriter& t) { WriteStandIns<3, 6>(t); }
};
struct MatcherModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kTypeMatcherContract;
  static void WriteSlots(const Krnl::FacetTableWriter& t) { WriteStandIns<3, 6>(t); }
};
struct OcspRequestModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kOcspRequestContract;
  static void WriteSlots(const Krnl::FacetTableWriter& t) { WriteStandIns<3, 10, 3>(t); }
};

}  // namespace

// The tests below call functions such as DecCert_Init, DecCert_InitFacet, DecCert_GetProvider and
// DecCert_GetFormat, named by the prefix given in each line here.
KRO_DECODER_EXPORTS(DecCert_, CertModule)
KRO_DECODER_EXPORTS(DecTSPRequest_, TspModule)
KRO_DECODER_EXPORTS(DecTypeMatcher_, MatcherModule)
KRO_DECODER_EXPORTS(DecOCSPRequest_, OcspRequestModule)

namespace {

using Word = void*;
// Fill value for the block, so that any word a call writes shows as changed.
void* const kPattern = reinterpret_cast<void*>(0xA5A5A5A5u);

// A host context (12 words) with its FacetBlock pointer at word 11, and a
// FacetBlock of 573 words filled with a pattern.
struct RawHost {
  // The context words start null, and word 11 points at the block; the tests null word 11 to model
  // a host without a FacetBlock.
  RawHost() {
    context.fill(nullptr);
    block.fill(kPattern);
    context[11] = block.data();
  }
  std::array<Word, 12> context;
  std::array<Word, 573> block;
  Word* Context() { return context.data(); }
  // Number of FacetBlock words outside [first, first + count) that changed.
  int ChangedOutside(size_t first, size_t count) const {
    // With count 0 the excluded range is empty, so ChangedOutside(0, 0) counts changes over the
    // whole block.
    int changed = 0;
    for (size_t i = 0; i < block.size(); ++i) {
      if ((i < first || i >= first + count) && block[i] != kPattern) ++changed;
    }
    return changed;
  }
};

// Copies length + 1 bytes so the comparison includes the terminator, then releases the buffer with
// std::free. A null text gives an empty string.
std::string TakeText(kroStatus (*fn)(char**, int32_t*), int32_t* length) {
  char* text = nullptr;
  EXPECT_EQ(fn(&text, length), KRO_OK);
  if (text == nullptr) return {};
  std::string copy(text, static_cast<size_t>(*length) + 1);
  std::free(text);
  return copy;
}

// Each text comes back as a fresh copy, and the reported length leaves out the terminator.
TEST(DecoderHostTest, IdentityTextsAreTerminatedCopiesWithTheirLength) {
  struct Case {
    kroStatus (*fn)(char**, int32_t*);
    const char* text;
  };
  const Case cases[] = {
      {&DecTypeMatcher_GetFormat, "Korvalis Stream Type Matcher"},
      {&DecTSPRequest_GetFormat, "TSP"},
      {&DecOCSPRequest_GetFormat, "OCSP"},
      {&DecCert_GetFormat, "Korvalis X509 Decoder"},
      {&DecCert_GetProvider, "Brenhold Tessaril AG"},
      {&DecOCSPRequest_GetProvider, "Brenhold Tessaril AG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t length = -1;
    const std::string copy = TakeText(c.fn, &length);
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_EQ(copy, std::string(c.text, std::strlen(c.text) + 1)) << "text plus terminator";
  }
}

TEST(DecoderHostTest, IdentityTextFailures) {
  char* text = nullptr;
  int32_t length = 0;
  EXPECT_EQ(DecCert_GetFormat(nullptr, &length), KRO_E_INVALID_ARG);
  EXPECT_EQ(DecCert_GetProvider(&text, nullptr), KRO_E_INVALID_ARG);
  // After FailExportAllocationAfter(0) the next export allocation fails; text stays null, and -1
  // turns failing off again before later tests.
  Krnl::testing::FailExportAllocationAfter(0);
  EXPECT_EQ(DecTSPRequest_GetFormat(&text, &length), KRO_E_NO_MEMORY);
  Krnl::testing::FailExportAllocationAfter(-1);
  EXPECT_EQ(text, nullptr);
}

// The cert table starts at word 147 of the FacetBlock: slot 0 holds Init, slot 1 GetProvider, slot
// 2 GetFormat, and slots 3 to 56 StandIn. That covers words 147 to 203, and nothing outside them
// may change.
TEST(DecoderHostTest, CertInitWritesOnlyItsTableThroughInitFacet) {
  using Host = Krnl::DecoderHost<CertModule>;
  EXPECT_EQ(DecCert_Init(nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(Host::HostFacetBlock(), nullptr) << "before Init the module knows no FacetBlock";

  RawHost host;
  ASSERT_EQ(DecCert_Init(host.Context()), KRO_OK);
  EXPECT_EQ(host.block[147], reinterpret_cast<Word>(&DecCert_Init));
  EXPECT_EQ(host.block[148], reinterpret_cast<Word>(&DecCert_GetProvider));
  EXPECT_EQ(host.block[149], reinterpret_cast<Word>(&DecCert_GetFormat));
  for (size_t slot = 3; slot < 57; ++slot) {
    EXPECT_EQ(host.block[147 + slot], reinterpret_cast<Word>(&StandIn)) << slot;
  }
  EXPECT_EQ(host.ChangedOutside(147, 57), 0) << "no other word of the FacetBlock changes";
  EXPECT_EQ(Host::Context().context, host.Context());
  EXPECT_EQ(Host::HostFacetBlock(), host.block.data());

  // A context without FacetBlock is stored all the same, and nothing is written.
  RawHost other;
  // With word 11 null, Init returns KRO_E_INVALID_ARG, yet Host::Context() now names this context
  // and HostFacetBlock() is null.
  other.context[11] = nullptr;
  EXPECT_EQ(DecCert_Init(other.Context()), KRO_E_INVALID_ARG);
  EXPECT_EQ(Host::Context().context, other.Context());
  EXPECT_EQ(Host::HostFacetBlock(), nullptr);
  EXPECT_EQ(other.ChangedOutside(0, 0), 0);

  // Init again binds the new context and writes its table again.
  RawHost again;
  ASSERT_EQ(DecCert_Init(again.Context()), KRO_OK);
  EXPECT_EQ(again.block[147], reinterpret_cast<Word>(&DecCert_Init));
  EXPECT_EQ(Host::HostFacetBlock(), again.block.data());
}

// InitFacet writes from slot 0 of the table it is handed. The cert table has 57 slots, so index 57
// keeps the pattern.
TEST(DecoderHostTest, InitFacetWritesEverySlotOfAGivenTable) {
  std::array<Word, 58> table;
  table.fill(kPattern);
  EXPECT_EQ(DecCert_InitFacet(nullptr), KRO_E_INVALID_ARG);
  ASSERT_EQ(DecCert_InitFacet(table.data()), KRO_OK);
  EXPECT_EQ(table[0], reinterpret_cast<Word>(&DecCert_Init));
  EXPECT_EQ(table[56], reinterpret_cast<Word>(&StandIn));
  EXPECT_EQ(table[57], kPattern) << "nothing past slot 56";
}

// The TSP table starts at word 486 and the matcher table at 492. Each takes six words (486 + 6 =
// 492), so the two tables adjoin.
TEST(DecoderHostTest, StampRequestAndTypeMatcherInitWriteTheirSixSlots) {
  struct Case {
    const char* name;
    Krnl::DecoderInitFn init;
    Krnl::DecoderGetProviderFn provider;
    size_t word;
    Krnl::FacetBlock* (*facetBlock)();
  };
  const Case cases[] = {
      {"time-stamp request", &DecTSPRequest_Init, &DecTSPRequest_GetProvider, 486,
       &Krnl::DecoderHost<TspModule>::HostFacetBlock},
      {"type matcher", &DecTypeMatcher_Init, &DecTypeMatcher_GetProvider, 492,
       &Krnl::DecoderHost<MatcherModule>::HostFacetBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.init(nullptr), KRO_E_INVALID_ARG);
    RawHost noBlock;
    noBlock.context[11] = nullptr;
    EXPECT_EQ(c.init(noBlock.Context()), KRO_E_INVALID_ARG);

    RawHost host;
    ASSERT_EQ(c.init(host.Context()), KRO_OK);
    EXPECT_EQ(host.block[c.word], reinterpret_cast<Word>(c.init));
    EXPECT_EQ(host.block[c.word + 1], reinterpret_cast<Word>(c.provider));
    for (size_t slot = 3; slot < 6; ++slot) {
      EXPECT_EQ(host.block[c.word + slot], reinterpret_cast<Word>(&StandIn));
    }
    EXPECT_EQ(host.ChangedOutside(c.word, 6), 0);
    EXPECT_EQ(c.facetBlock(), host.block.data());
  }
}

TEST(DecoderHostTest, OcspRequestKeepsOnlyTheFacetBlockWord) {
  using Host = Krnl::DecoderHost<OcspRequestModule>;
  EXPECT_EQ(DecOCSPRequest_Init(nullptr), KRO_E_INVALID_ARG);

  // Unlike the other modules, this one accepts a context whose FacetBlock word is null.
  RawHost noBlock;
  noBlock.context[11] = nullptr;
  EXPECT_EQ(DecOCSPRequest_Init(noBlock.Context()), KRO_OK) << "accepted without FacetBlock";
  EXPECT_EQ(Host::HostFacetBlock(), nullptr);

  RawHost host;
  ASSERT_EQ(DecOCSPRequest_Init(host.Context()), KRO_OK);
  EXPECT_EQ(Host::HostFacetBlock(), host.block.data());
  EXPECT_EQ(host.ChangedOutside(0, 0), 0) << "Init writes nothing into the FacetBlock";
  EXPECT_EQ(Host::Context().context, nullptr) << "the one-word context is all it keeps";
}

// Slot 3 is filled with 0x1234 beforehand and must keep it, since OcspRequestModule skips it;
// slots 4 to 9 get &StandIn.
TEST(DecoderHostTest, OcspRequestInitFacetLeavesTheHostsSlot) {
  std::array<Word, 10> table;
  table.fill(nullptr);
  Word hostValue = reinterpret_cast<Word>(0x1234);
  table[3] = hostValue;
  EXPECT_EQ(DecOCSPRequest_InitFacet(nullptr), KRO_E_INVALID_ARG);
  ASSERT_EQ(DecOCSPRequest_InitFacet(table.data()), KRO_OK);
  EXPECT_EQ(table[0], reinterpret_cast<Word>(&DecOCSPRequest_Init));
  EXPECT_EQ(table[1], reinterpret_cast<Word>(&DecOCSPRequest_GetProvider));
  EXPECT_EQ(table[2], reinterpret_cast<Word>(&DecOCSPRequest_GetFormat));
  EXPECT_EQ(table[3], hostValue);
  for (size_t slot = 4; slot < 10; ++slot) EXPECT_EQ(table[slot], reinterpret_cast<Word>(&StandIn));
}

// Writes slot 4, which this contract's table does not take, so InitFacet must abort with the
// message checked below.
struct StraySlotModule {
  static constexpr Krnl::DecoderContract kContract{
      "DecStray_", "stray", "p", "f", 0, 4, Krnl::DecoderInitForm::kTableThroughInitFacet,
      Krnl::kNoHostSlot};
  static void WriteSlots(const Krnl::FacetTableWriter& t) { t.Set(4, &StandIn); }
};
// Writes slot 3, the slot the OCSP request table leaves to the host (see the test above), which
// must abort as well.
struct HostSlotModule {
  static constexpr const Krnl::DecoderContract& kContract = Krnl::kOcspRequestContract;
  static void WriteSlots(const Krnl::FacetTableWriter& t) { t.Set(3, &StandIn); }
};

TEST(DecoderHostDeathTest, ASlotOutsideTheModulesTableAborts) {
  std::array<Word, 16> table{};
  const Krnl::DecoderExports exports{};
  EXPECT_DEATH(Krnl::DecoderHost<StraySlotModule>::InitFacet(table.data(), exports),
               "slot 4 is not one of the module's table");
  EXPECT_DEATH(Krnl::DecoderHost<HostSlotModule>::InitFacet(table.data(), exports), "slot 3");
}

// Lookup works by the export prefix with its trailing underscore, or by module name; the prefix
// without its underscore finds nothing. The table words are 429 and 450, four bytes each.
TEST(DecoderContractTest, ContractsFoundByPrefixAndModuleName) {
  EXPECT_EQ(Krnl::FindDecoderContract("DecCRL_"), &Krnl::kCrlContract);
  EXPECT_EQ(Krnl::FindDecoderContract("kroKeyBagReader"), &Krnl::kPkcs12Contract);
  EXPECT_EQ(Krnl::FindDecoderContract("DecCRL"), nullptr);
  EXPECT_EQ(Krnl::FindDecoderContract(nullptr), nullptr);
  // Byte offsets of the tables, as the host's records lay them out on 32 bits.
  EXPECT_EQ(Krnl::kPkcs12Contract.tableWord * 4, 1716u);
  EXPECT_EQ(Krnl::kOcspResponseContract.tableWord * 4, 1800u);
  EXPECT_EQ(Krnl::kCrlContract.slotCount, 32u);
}

}  // namespace
