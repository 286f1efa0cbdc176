// The reference host loads the probe decoder module, identifies it, calls its
// Init and reaches its FacetTable; two copies of the module keep two
// registries.
#include "host/decoder_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/host/probe_decoder.h"

namespace {

using krohost::DecoderModule;

const std::string kSeq("\x30\x03\x02\x01\x05", 5);

// Load binds the module's exports under the "DecProbe_" prefix; on failure it returns null and
// fills `error`, which the expectation prints, and the null is still returned so callers can
// ASSERT on it.
std::unique_ptr<DecoderModule> LoadProbe(const char* path) {
  std::string error;
  auto module = DecoderModule::Load(path, "DecProbe_", &error);
  EXPECT_TRUE(module) << error;
  return module;
}

// Reads the raw table entry at `slot` and casts it to `Fn`; the caller must pick the function type
// that matches what that slot holds, as nothing here checks it.
template <typename Fn>
Fn SlotOf(Krnl::FacetTable* table, size_t slot) {
  return reinterpret_cast<Fn>(table[slot]);
}

// Copies `length` octets and then releases the module's buffer with std::free, so each use asserts
// that the slots hand out malloc-allocated copies; `length` must not be negative.
std::string TakeBytes(void* bytes, int32_t length) {
  std::string copy(static_cast<const char*>(bytes), static_cast<size_t>(length));
  std::free(bytes);
  return copy;
}

TEST(DecoderModuleTest, HostIdentifiesInitsAndReachesTheTable) {
  auto module = LoadProbe(KRO_PROBE_DECODER_A);
  ASSERT_TRUE(module);
  std::string provider;
  std::string format;
  EXPECT_EQ(module->Provider(&provider), KRO_OK);
  EXPECT_EQ(module->Format(&format), KRO_OK);
  EXPECT_EQ(provider, "Brenhold Tessaril AG");
  EXPECT_EQ(format, "Korvalis Probe Decoder");

  krohost::HostRecords records;
  ASSERT_EQ(module->Init(records, kProbeDecoderContract), KRO_OK);
  Krnl::FacetTable* table = DecoderModule::Table(records, kProbeDecoderContract);
  // The table sits at word 40 of the facet block; the loop below expects words 40 through 47
  // filled and every other word null, so Init writes exactly eight slots.
  ASSERT_EQ(table, records.facetBlock.data() + 40);
  EXPECT_EQ(table[0], module->library().Bind("DecProbe_Init")) << "slot 0 is the Init export";
  EXPECT_EQ(table[1], module->library().Bind("DecProbe_GetProvider"));
  EXPECT_EQ(table[2], module->library().Bind("DecProbe_GetFormat"));
  for (size_t word = 0; word < records.facetBlock.size(); ++word) {
    if (word < 40 || word >= 48) EXPECT_EQ(records.facetBlock[word], nullptr) << word;
    else EXPECT_NE(records.facetBlock[word], nullptr) << word;
  }

  Krnl::FacetBlock* seen = nullptr;
  // The probe's FacetBlock slot reports which block the module last bound, showing Init stored the
  // block of the context it was given.
  ASSERT_EQ(SlotOf<ProbeFacetBlockFn>(table, kProbeSlotFacetBlock)(&seen), KRO_OK);
  EXPECT_EQ(seen, records.facetBlock.data()) << "the module reads the FacetBlock of the context";

  // Slot 0 through the table is the same Init: a second context is bound.
  krohost::HostRecords second;
  // Calling slot 0 with a second context rebinds the module, so the FacetBlock slot now reports
  // the second block, and the second block's word 40 receives the same table.
  ASSERT_EQ(SlotOf<Krnl::DecoderInitFn>(table, 0)(second.context.data()), KRO_OK);
  ASSERT_EQ(SlotOf<ProbeFacetBlockFn>(table, kProbeSlotFacetBlock)(&seen), KRO_OK);
  EXPECT_EQ(seen, second.facetBlock.data());
  EXPECT_EQ(second.facetBlock[40], table[0]);
}

TEST(DecoderModuleTest, SlotsRunOnTheModulesRegistryAndHandOutMallocdCopies) {
  auto module = LoadProbe(KRO_PROBE_DECODER_A);
  ASSERT_TRUE(module);
  krohost::HostRecords records;
  ASSERT_EQ(module->Init(records, kProbeDecoderContract), KRO_OK);
  Krnl::FacetTable* table = DecoderModule::Table(records, kProbeDecoderContract);
  auto open = SlotOf<ProbeOpenFn>(table, kProbeSlotOpen);
  auto getInput = SlotOf<ProbeGetInputFn>(table, kProbeSlotGetInput);
  auto getRoot = SlotOf<ProbeGetRootFn>(table, kProbeSlotGetRoot);
  auto close = SlotOf<ProbeCloseFn>(table, kProbeSlotClose);

  const std::string input = kSeq + "trailing";
  int32_t handle = 0;
  // The input carries text after the element; getInput and getRoot must both return only the
  // element itself.
  ASSERT_EQ(open(input.data(), static_cast<int32_t>(input.size()), &handle), KRO_OK);
  EXPECT_GT(handle, 0);
  void* bytes = nullptr;
  int32_t length = 0;
  ASSERT_EQ(getInput(handle, &bytes, &length), KRO_OK);
  EXPECT_EQ(TakeBytes(bytes, length), kSeq) << "cut to the first element; released with free";
  ASSERT_EQ(getRoot(handle, &bytes, &length), KRO_OK);
  EXPECT_EQ(TakeBytes(bytes, length), kSeq);
  EXPECT_EQ(close(handle), KRO_OK);
  // After close, the handle no longer resolves and the slot refuses it rather than returning stale
  // bytes.
  EXPECT_EQ(getInput(handle, &bytes, &length), KRO_E_INVALID_ARG) << "closed";

  int32_t refused = 5;
  // A null input is refused and the out handle is set to -1, not left at its earlier value of 5.
  EXPECT_EQ(open(nullptr, 5, &refused), KRO_E_INVALID_ARG);
  EXPECT_EQ(refused, -1);
}

TEST(DecoderModuleTest, EachModuleKeepsItsOwnRegistry) {
  auto a = LoadProbe(KRO_PROBE_DECODER_A);
  auto b = LoadProbe(KRO_PROBE_DECODER_B);
  ASSERT_TRUE(a && b);
  krohost::HostRecords records;
  ASSERT_EQ(a->Init(records, kProbeDecoderContract), KRO_OK);
  auto openA = SlotOf<ProbeOpenFn>(DecoderModule::Table(records, kProbeDecoderContract), kProbeSlotOpen);
  auto closeA = SlotOf<ProbeCloseFn>(DecoderModule::Table(records, kProbeDecoderContract), kProbeSlotClose);
  krohost::HostRecords recordsB;
  ASSERT_EQ(b->Init(recordsB, kProbeDecoderContract), KRO_OK);
  auto openB = SlotOf<ProbeOpenFn>(DecoderModule::Table(recordsB, kProbeDecoderContract), kProbeSlotOpen);
  auto closeB = SlotOf<ProbeCloseFn>(DecoderModule::Table(recordsB, kProbeDecoderContract), kProbeSlotClose);
  // The two copies are separate libraries, so even the same export resolves to different
  // addresses.
  ASSERT_NE(reinterpret_cast<void*>(openA), reinterpret_cast<void*>(openB));

  int32_t ha1 = 0, ha2 = 0, hb1 = 0;
  ASSERT_EQ(openA(kSeq.data(), 5, &ha1), KRO_OK);
  ASSERT_EQ(openA(kSeq.data(), 5, &ha2), KRO_OK);
  ASSERT_EQ(openB(kSeq.data(), 5, &hb1), KRO_OK);
  // Handles count up within one module: A's second open is one past its first, while B starts from
  // 1 of its own.
  EXPECT_EQ(ha2, ha1 + 1);
  EXPECT_EQ(hb1, 1) << "module B's first handle, whatever module A holds";
  closeA(ha1);
  closeA(ha2);
  closeB(hb1);
}

TEST(DecoderModuleTest, LoadFailsWithoutTheFourExports) {
  std::string error;
  // A file lacking the prefixed exports fails to load, and the error names the first missing one.
  EXPECT_FALSE(DecoderModule::Load(KRO_PROBE_DECODER_A, "DecCert_", &error));
  EXPECT_NE(error.find("DecCert_Init"), std::string::npos) << error;
  EXPECT_FALSE(DecoderModule::Load("/nonexistent/kroX509Reader.so", "DecCert_", &error));
}

TEST(DecoderModuleTest, PrefixFromTheFileNameOfTheSevenModules) {
  // The prefix depends only on the file's base name, not its directory; an unknown name gives the
  // empty prefix.
  EXPECT_EQ(DecoderModule::PrefixForFile("/opt/k/kroX509Reader.so"), "DecCert_");
  EXPECT_EQ(DecoderModule::PrefixForFile("kroStatusReqReader.so"), "DecOCSPRequest_");
  EXPECT_EQ(DecoderModule::PrefixForFile("kroFormatSniffer.so"), "DecTypeMatcher_");
  EXPECT_EQ(DecoderModule::PrefixForFile("/x/kroTestDecoder.so"), "");
  EXPECT_EQ(DecoderModule::PrefixForFile("DecCert_"), "") << "a prefix is not a file name";
}

}  // namespace
