/*
 * Tests the handle registry, which gives each added input a positive handle and keeps an entry of
 * input, parsed tree, parsed flag and optional schema under it. Handles grow from the largest in
 * use, and a capped registry falls back to the lowest free one. The tests walk Add, then Parse
 * with optional depth and length limits, then Build, which stores a schema and runs its Decode,
 * then Remove, which releases the schema and may hand the input back. ParseAndAdd does Add and
 * Parse in one step and reports every failure by writing handle 0. TestSchema counts its
 * destructions so the tests can see when the registry drops the last reference.
 */
#include "kernel/registry/handle_registry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Krnl::HandleRegistry;
using Krnl::RefPtr;

// Wraps the bytes in the reference-counted string that Add and ParseAndAdd take.
RefPtr<std::string> Input(const std::string& bytes) { return Krnl::MakeRef<std::string>(bytes); }

// SEQUENCE { INTEGER 5 }
const std::string kSeq("\x30\x03\x02\x01\x05", 5);

// A model that records its decode and its destruction.
class TestSchema : public Krnl::CkroAbstrSchema {
 public:
  // The counter lives outside the schema, so it still shows the count after the registry has
  // destroyed the schema.
  TestSchema(bool decodes, int* destroyed) : decodes_(decodes), destroyed_(destroyed) {}
  ~TestSchema() override { ++*destroyed_; }
  // Records the entry it was given and returns the configured result, so a test can drive both the
  // success and the failure path of Build.
  bool Decode(Krnl::RegistryEntry* entry) override {
    decoded = entry;
    return decodes_;
  }
  void WriteXml(std::ostream& out, void*) override { out << "<Test/>"; }
  // Null until Decode runs, then the entry pointer that Build passed in.
  Krnl::RegistryEntry* decoded = nullptr;

 private:
  bool decodes_;
  int* destroyed_;
};

// Trace: handles 1, 2, 3 are taken; removing 3 makes 2 the largest, so the next is 3; removing 2
// leaves 3 as the largest, so the next is 4. The registry then holds 1, 3 and 4.
TEST(HandleRegistryTest, HandlesAreTheLargestInUsePlusOne) {
  HandleRegistry registry;
  EXPECT_EQ(registry.Add(Input(kSeq)), 1u);
  EXPECT_EQ(registry.Add(Input(kSeq)), 2u);
  EXPECT_EQ(registry.Add(Input(kSeq)), 3u);
  registry.Remove(3);
  EXPECT_EQ(registry.Add(Input(kSeq)), 3u) << "3 is reused once it is the largest again";
  registry.Remove(2);
  EXPECT_EQ(registry.Add(Input(kSeq)), 4u) << "2 is not reused while 3 is open";
  registry.Remove(99);
  EXPECT_EQ(registry.Count(), 3u) << "removing a handle not in use changes nothing";
  registry.Remove(1);
  registry.Remove(3);
  registry.Remove(4);
  EXPECT_EQ(registry.Add(Input(kSeq)), 1u) << "an empty registry starts at 1 again";
}

// At the largest handle the registry takes the lowest free one and never
// wraps into 0, the "no handle" value.
TEST(HandleRegistryTest, HandlesStayWithinTheirRangeAtTheTop) {
  // The constructor argument caps the largest handle at 3.
  HandleRegistry registry(3);
  EXPECT_EQ(registry.Add(Input(kSeq)), 1u);
  EXPECT_EQ(registry.Add(Input(kSeq)), 2u);
  EXPECT_EQ(registry.Add(Input(kSeq)), 3u);
  EXPECT_EQ(registry.Add(Input(kSeq)), HandleRegistry::kNoHandle) << "full";
  EXPECT_EQ(registry.Count(), 3u);
  registry.Remove(2);
  EXPECT_EQ(registry.Add(Input(kSeq)), 2u);
  registry.Remove(1);
  registry.Remove(2);
  // With only 3 in use and 3 at the cap, Add falls back to the lowest free handle, 1.
  EXPECT_EQ(registry.Add(Input(kSeq)), 1u) << "the lowest free handle";
  EXPECT_EQ(registry.Add(Input(kSeq)), 2u);

  // Seeded with a nonzero value so the test can see the failure write 0.
  int32_t handle = 7;
  EXPECT_FALSE(registry.ParseAndAdd(Input(kSeq), &handle, nullptr, nullptr)->IsSet());
  EXPECT_EQ(handle, 0) << "a full registry adds nothing";
  // 0x7FFFFFFF is INT32_MAX, so every handle fits the int32_t output of ParseAndAdd.
  EXPECT_EQ(HandleRegistry::kMaxHandle, 0x7FFFFFFFu) << "handles stay positive as int32";
}

TEST(HandleRegistryTest, BuildStoresTheSchemaAndRunsItsDecode) {
  int destroyed = 0;  // outlives the registry, whose end releases the schema
  HandleRegistry registry;
  const auto handle = registry.Add(Input(kSeq));
  EXPECT_EQ(registry.LookupSchema(handle), nullptr) << "opened, not decoded";
  // Both an empty RefPtr and one adopting null are refused before any Decode.
  EXPECT_FALSE(registry.Build(handle, RefPtr<Krnl::CkroAbstrSchema>()));
  EXPECT_FALSE(registry.Build(handle, RefPtr<Krnl::CkroAbstrSchema>::Adopt(nullptr)));

  auto* schema = new TestSchema(true, &destroyed);
  // The refused schema is held only by the temporary RefPtr, so it is destroyed when that goes,
  // and the count becomes 1.
  EXPECT_FALSE(registry.Build(99, RefPtr<Krnl::CkroAbstrSchema>::Adopt(new TestSchema(true, &destroyed))));
  EXPECT_EQ(destroyed, 1) << "a schema for a handle not in use is released with its last reference";
  ASSERT_TRUE(registry.Build(handle, RefPtr<Krnl::CkroAbstrSchema>::Adopt(schema)));
  // Decode received the same entry that FindEntry returns for the handle.
  EXPECT_EQ(schema->decoded, registry.FindEntry(handle));
  EXPECT_EQ(registry.LookupSchema(handle), schema);
  EXPECT_EQ(registry.LookupSchemaLocked(handle), schema);
  EXPECT_EQ(registry.LookupSchema(99), nullptr);

  registry.Remove(handle);
  // The count goes from 1 to 2, because the entry held the schema's last reference.
  EXPECT_EQ(destroyed, 2) << "removing the entry releases its schema";
  EXPECT_EQ(registry.FindEntry(handle), nullptr);
}

TEST(HandleRegistryTest, FailedDecodeKeepsTheSchemaAndParsesAgainNextTime) {
  int destroyed = 0;  // outlives the registry, whose end releases the schema
  HandleRegistry registry;
  const auto handle = registry.Add(Input(kSeq));
  ASSERT_TRUE(registry.Parse(handle, nullptr, nullptr));
  Krnl::RegistryEntry* entry = registry.FindEntry(handle);
  ASSERT_TRUE(entry->parsed);
  const asn1::AObj* firstTree = entry->tree.Get();

  auto* schema = new TestSchema(false, &destroyed);
  // A failing Decode makes Build return false and clear parsed, while the schema and the tree stay
  // in the entry.
  EXPECT_FALSE(registry.Build(handle, RefPtr<Krnl::CkroAbstrSchema>::Adopt(schema)));
  EXPECT_FALSE(entry->parsed);
  EXPECT_EQ(registry.LookupSchema(handle), schema) << "the schema stays in the entry";
  EXPECT_EQ(entry->tree.Get(), firstTree) << "and so does the tree";

  // With parsed cleared, Parse builds a new tree instead of keeping the old one.
  ASSERT_TRUE(registry.Parse(handle, nullptr, nullptr));
  EXPECT_NE(entry->tree.Get(), firstTree) << "parsed again";
  EXPECT_TRUE(entry->parsed);
  // Zero, because the registry still holds the schema at this point.
  EXPECT_EQ(destroyed, 0);
}

TEST(HandleRegistryTest, ParseRefusesWhatItCannotParse) {
  HandleRegistry registry;
  EXPECT_FALSE(registry.Parse(1, nullptr, nullptr)) << "handle not in use";
  const auto noInput = registry.Add(RefPtr<std::string>());
  const auto emptyInput = registry.Add(Input(""));
  const auto primitive = registry.Add(Input(std::string("\x02\x01\x05", 3)));
  // 30 05 declares five content octets but only two follow.
  const auto truncated = registry.Add(Input(std::string("\x30\x05\x02\x01", 4)));
  EXPECT_FALSE(registry.Parse(noInput, nullptr, nullptr));
  EXPECT_FALSE(registry.Parse(emptyInput, nullptr, nullptr));
  EXPECT_FALSE(registry.Parse(primitive, nullptr, nullptr));
  EXPECT_FALSE(registry.FindEntry(primitive)->parsed);
  EXPECT_FALSE(registry.Parse(truncated, nullptr, nullptr));
  EXPECT_FALSE(registry.FindEntry(truncated)->parsed);
}

TEST(HandleRegistryTest, ParseKeepsACompleteTreeWhateverTheNewLimits) {
  HandleRegistry registry;
  const auto handle = registry.Add(Input(kSeq));
  ASSERT_TRUE(registry.Parse(handle, nullptr, nullptr));
  Krnl::RegistryEntry* entry = registry.FindEntry(handle);
  const asn1::AObj* tree = entry->tree.Get();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->Tag(), 0x30);
  const unsigned depth = 0;
  const unsigned length = 1;
  // These limits would cut the tree, but a complete entry returns true without parsing again.
  EXPECT_TRUE(registry.Parse(handle, &depth, &length));
  EXPECT_EQ(entry->tree.Get(), tree) << "not parsed again";
}

// With depth 0 and length 10, a SEQUENCE of 20 bytes is kept as raw bytes:
// the parse succeeds but is not complete, so the next Parse runs again.
TEST(HandleRegistryTest, ParseCutByTheLimitsIsNotComplete) {
  HandleRegistry registry;
  // 30 12 declares 18 content octets, and six INTEGERs of three octets fill them, so 2 + 18 = 20.
  std::string seq("\x30\x12", 2);
  for (int i = 0; i < 6; ++i) seq += std::string("\x02\x01", 2) + static_cast<char>(i);
  ASSERT_EQ(seq.size(), 20u);
  const auto handle = registry.Add(Input(seq));
  const unsigned depth = 0;
  const unsigned length = 10;
  ASSERT_TRUE(registry.Parse(handle, &depth, &length));
  Krnl::RegistryEntry* entry = registry.FindEntry(handle);
  // A parse cut by the limits still returns true, but parsed stays false.
  EXPECT_FALSE(entry->parsed);
  ASSERT_NE(entry->tree.Get(), nullptr);
  const asn1::AObjRef* only = entry->tree->Child(0);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ((*only)->Tag(), asn1::kNoTag) << "raw bytes of the cut element";
  EXPECT_EQ(entry->tree->Child(1), nullptr);

  const asn1::AObj* cut = entry->tree.Get();
  // Without limits the entry is parsed again into a new tree, and Child(5) is its sixth INTEGER.
  ASSERT_TRUE(registry.Parse(handle, nullptr, nullptr));
  EXPECT_NE(entry->tree.Get(), cut);
  EXPECT_TRUE(entry->parsed);
  EXPECT_NE(entry->tree->Child(5), nullptr);
}

TEST(HandleRegistryTest, ParseAndAddRegistersAParsedEntry) {
  HandleRegistry registry;
  const auto opened = registry.Add(Input(kSeq));
  // The OCTET STRING after the SEQUENCE does not stop ParseAndAdd from succeeding.
  auto bytes = Input(kSeq + std::string("\x04\x01\x00", 3));
  int32_t handle = -5;
  const asn1::AObjRef* tree = registry.ParseAndAdd(bytes, &handle, nullptr, nullptr);
  ASSERT_TRUE(tree->IsSet());
  // opened is the largest handle in use, so the new one is opened + 1.
  EXPECT_EQ(handle, static_cast<int32_t>(opened + 1));
  Krnl::RegistryEntry* entry = registry.FindEntry(static_cast<HandleRegistry::Handle>(handle));
  ASSERT_NE(entry, nullptr);
  // The returned pointer points at the entry's own tree field, so it is valid only while the entry
  // exists.
  EXPECT_EQ(tree, &entry->tree);
  EXPECT_TRUE(entry->parsed);
  EXPECT_TRUE(entry->input.SharesWith(bytes));
  EXPECT_FALSE(entry->schema.IsSet());
  EXPECT_TRUE(registry.Parse(static_cast<HandleRegistry::Handle>(handle), nullptr, nullptr))
      << "starts in the parsed state";

  // The caller copies the tree and removes the temporary handle.
  asn1::AObjRef copy = *tree;
  registry.Remove(static_cast<HandleRegistry::Handle>(handle));
  EXPECT_EQ(copy->Tag(), 0x30);
  EXPECT_NE(copy->Child(0), nullptr);
}

// Every failure leaves the handle output 0, so the caller's later Remove of
// it cannot take another caller's entry.
TEST(HandleRegistryTest, ParseAndAddFailureLeavesHandleZero) {
  HandleRegistry registry;
  const auto other = registry.Add(Input(kSeq));
  struct Case {
    const char* name;
    RefPtr<std::string> input;
  };
  const Case cases[] = {
      {"no input", RefPtr<std::string>()},
      {"empty holder", RefPtr<std::string>::Adopt(nullptr)},
      {"empty string", Input("")},
      {"primitive top level", Input(std::string("\x02\x01\x05", 3))},
      {"runs past the input", Input(std::string("\x30\x84\xFF\xFF\xFF\xFF\x02", 7))},
      {"garbage", Input("not DER at all")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with the other entry's handle: if a failure left it there, the Remove below would
    // take that entry.
    int32_t handle = static_cast<int32_t>(other);
    const asn1::AObjRef* tree = registry.ParseAndAdd(c.input, &handle, nullptr, nullptr);
    // Even on failure the returned pointer is non-null and points to an unset tree, so callers can
    // test IsSet without a null check.
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->IsSet());
    EXPECT_EQ(handle, 0);
    registry.Remove(static_cast<HandleRegistry::Handle>(handle));
    EXPECT_NE(registry.FindEntry(other), nullptr);
    EXPECT_EQ(registry.Count(), 1u);
  }
  // Without a handle output the parse still runs, but no entry is kept.
  EXPECT_FALSE(registry.ParseAndAdd(Input(kSeq), nullptr, nullptr, nullptr)->IsSet());
  EXPECT_EQ(registry.Count(), 1u) << "no entry without a handle output to remove it by";
}

TEST(HandleRegistryTest, EntryFromParseResultAndDestroy) {
  asn1::ParseResult result;
  result.complete = true;
  HandleRegistry registry;
  int32_t handle = 0;
  result.tree = *registry.ParseAndAdd(Input(kSeq), &handle, nullptr, nullptr);
  // The entry shares the result's tree, and complete becomes parsed, while input and schema start
  // unset.
  Krnl::RegistryEntry entry = Krnl::RegistryEntry::FromParseResult(result);
  EXPECT_TRUE(entry.tree.SharesWith(result.tree));
  EXPECT_TRUE(entry.parsed);
  EXPECT_FALSE(entry.input.IsSet());
  EXPECT_FALSE(entry.schema.IsSet());
  int destroyed = 0;
  entry.schema = RefPtr<Krnl::CkroAbstrSchema>::Adopt(new TestSchema(true, &destroyed));
  entry.input = Input(kSeq);
  // Destroy releases the schema, so the count becomes 1, and unsets the tree and the input.
  entry.Destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(entry.tree.IsSet());
  EXPECT_FALSE(entry.input.IsSet());
  EXPECT_TRUE(result.tree.IsSet()) << "the shared tree lives on in the result";
}

// Remove hands the entry's input back only when no one else holds it; a
// shared input is released inside, where the counts are guarded.
TEST(HandleRegistryTest, RemoveHandsBackAnUnsharedInput) {
  struct Case {
    const char* what;
    bool shareIt;
    bool removeTwice;
    bool handedBack;
  };
  const Case cases[] = {
      {"unshared", false, false, true},
      {"shared with a caller", true, false, false},
      {"a handle no longer in use", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandleRegistry registry;
    RefPtr<std::string> input = Input(kSeq);
    // The raw address lets the test check that the same string object comes back.
    const std::string* object = input.Get();
    const HandleRegistry::Handle handle = registry.Add(input);
    // Parsing first means the entry also holds a tree when it is removed.
    ASSERT_TRUE(registry.Parse(handle, nullptr, nullptr));
    RefPtr<std::string> shared = c.shareIt ? input : RefPtr<std::string>();
    // After this the entry's reference is the only one, unless shareIt kept a second one.
    input = RefPtr<std::string>();
    if (c.removeTwice) {
      // The first Remove hands the input back, so the second finds no entry and returns an unset
      // RefPtr.
      EXPECT_TRUE(registry.Remove(handle).IsSet());
    }
    const RefPtr<std::string> back = registry.Remove(handle);
    EXPECT_EQ(back.IsSet(), c.handedBack);
    if (c.handedBack) {
      EXPECT_EQ(back.Get(), object);
      // A use count of 1 means the caller now owns the string alone.
      EXPECT_EQ(back.UseCount(), 1);
      EXPECT_EQ(*back, kSeq) << "handed back as it was";
    }
    if (c.shareIt) {
      EXPECT_EQ(shared.UseCount(), 1) << "the entry's reference is gone";
      EXPECT_EQ(*shared, kSeq);
    }
    EXPECT_EQ(registry.FindEntry(handle), nullptr);
  }
}

TEST(HandleRegistryTest, InstanceAndMutexAreOnePerModule) {
  EXPECT_EQ(&HandleRegistry::Instance(), &HandleRegistry::Instance());
  EXPECT_EQ(HandleRegistry::Mutex(), HandleRegistry::Mutex());
  // While this thread holds the module mutex, Add still returns 1 and does not block, which the
  // message puts down to a re-entrant lock.
  EventMutexGuard outer(HandleRegistry::Mutex());
  HandleRegistry registry;
  EXPECT_EQ(registry.Add(Input(kSeq)), 1u) << "the registry lock is re-entrant";
}

}  // namespace
