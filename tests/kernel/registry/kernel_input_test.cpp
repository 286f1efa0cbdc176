/*
 * Exercises the input side of the handle registry: OpenInput copies the first complete element of
 * a byte buffer, or the DER form of a PEM certificate, into a new entry and writes back its
 * handle; Parse builds that entry's tree on demand; CloseInput removes the entry. The cases cover
 * refused arguments, handles numbered from one with a freed handle given out again, nodes and
 * input that outlive their entry, the spare buffer a close may keep for the next open, and
 * concurrent use of the module-wide registry. Cases that need openssl and a certificate from the
 * system store skip without them.
 */
#include "kernel/registry/kernel_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Krnl::HandleRegistry;

// Five bytes that form one complete constructed element with a single child. The close test below
// reads that child as tag 0x02 with the content byte 0x05. Most cases use it as the smallest input
// that opens.
const std::string kSeq("\x30\x03\x02\x01\x05", 5);

// Reads the whole file as binary. A file that cannot be opened yields an empty string, and callers
// take that to mean the file is absent.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PEM certificate of the system store and its DER as openssl converts it.
struct SystemCertificate {
  std::string pem;
  std::string der;
};

// Runs the openssl command to write a DER copy into a temporary file named after the process id,
// then reads both forms. If the command fails, because the tool or the certificate is missing,
// both fields stay empty and callers skip. The temporary file is removed in either case.
SystemCertificate LoadSystemCertificate(const char* name) {
  const std::filesystem::path pem = std::filesystem::path("/etc/ssl/certs") / name;
  const std::filesystem::path der =
      std::filesystem::temp_directory_path() / ("kro_input_test_" + std::to_string(getpid()) + ".der");
  const std::string command = "openssl x509 -in '" + pem.string() + "' -outform DER -out '" +
                              der.string() + "' 2>/dev/null";
  SystemCertificate cert;
  if (std::system(command.c_str()) == 0) {
    cert.pem = ReadFile(pem);
    cert.der = ReadFile(der);
  }
  std::filesystem::remove(der);
  return cert;
}

TEST(KernelInputTest, OpenRefusesMissingInput) {
  HandleRegistry registry;
  struct Case {
    const char* name;
    const void* data;
    int32_t length;
  };
  // Each of these inputs must be refused before anything is registered. The last three have a
  // length that looks valid but bytes that do not hold a whole constructed element.
  const Case cases[] = {
      {"null data", nullptr, 5},
      {"length 0", kSeq.data(), 0},
      {"negative length", kSeq.data(), -1},
      {"most negative length", kSeq.data(), INT32_MIN},
      {"primitive first element", "\x02\x01\x05", 3},
      {"header runs past the input", "\x30\x84\x01", 3},
      {"constructed tag without length", "\x30", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 42 shows that a refusal writes -1 rather than leaving the out value as it was.
    int32_t handle = 42;
    EXPECT_EQ(Krnl::OpenInput(c.data, c.length, &handle, registry), KRO_E_INVALID_ARG);
    EXPECT_EQ(handle, -1);
  }
  // A null out pointer is refused even when the input itself would open.
  EXPECT_EQ(Krnl::OpenInput(kSeq.data(), 5, nullptr, registry), KRO_E_INVALID_ARG);
  EXPECT_EQ(registry.Count(), 0u) << "nothing registered";
}

TEST(KernelInputTest, OpenGivesHandlesFromOneAndCloseFreesTheLargest) {
  HandleRegistry registry;
  int32_t h[4] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Krnl::OpenInput(kSeq.data(), 5, &h[i], registry), KRO_OK);
  EXPECT_EQ(h[0], 1);
  EXPECT_EQ(h[1], 2);
  EXPECT_EQ(h[2], 3);
  // After closing the highest handle, the next open gets 3 again rather than 4.
  EXPECT_EQ(Krnl::CloseInput(3, registry), KRO_OK);
  ASSERT_EQ(Krnl::OpenInput(kSeq.data(), 5, &h[3], registry), KRO_OK);
  EXPECT_EQ(h[3], 3);
  // Closing a handle that was never opened, or a negative one, still returns KRO_OK and removes
  // nothing. After three opens, one close and one reopen, the count is therefore 3.
  EXPECT_EQ(Krnl::CloseInput(77, registry), KRO_OK) << "never opened";
  EXPECT_EQ(Krnl::CloseInput(-1, registry), KRO_OK);
  EXPECT_EQ(registry.Count(), 3u);
}

TEST(KernelInputTest, OpenKeepsTheFirstElementOnly) {
  HandleRegistry registry;
  // Ten bytes follow the element, and the stored input must be the five bytes of kSeq alone.
  const std::string withTrailer = kSeq + std::string(10, '\xEE');
  int32_t handle = 0;
  ASSERT_EQ(Krnl::OpenInput(withTrailer.data(), static_cast<int32_t>(withTrailer.size()), &handle,
                            registry),
            KRO_OK);
  Krnl::RegistryEntry* entry = registry.FindEntry(static_cast<HandleRegistry::Handle>(handle));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(*entry->input, kSeq);
  EXPECT_FALSE(entry->tree.IsSet()) << "opened, not parsed";
  EXPECT_FALSE(entry->parsed);
}

// A PEM certificate and its DER must store the same bytes and parse to the same root. That root
// has tag 0x30, and Length() equals the size of the whole DER.
TEST(KernelInputTest, PemCertificateOpensAsTheDerOpensslGives) {
  const SystemCertificate cert = LoadSystemCertificate("ISRG_Root_X1.pem");
  if (cert.der.empty()) GTEST_SKIP() << "ISRG_Root_X1.pem not in the system store";
  HandleRegistry registry;
  int32_t fromPem = 0;
  int32_t fromDer = 0;
  ASSERT_EQ(Krnl::OpenInput(cert.pem.data(), static_cast<int32_t>(cert.pem.size()), &fromPem,
                            registry),
            KRO_OK);
  ASSERT_EQ(Krnl::OpenInput(cert.der.data(), static_cast<int32_t>(cert.der.size()), &fromDer,
                            registry),
            KRO_OK);
  for (int32_t handle : {fromPem, fromDer}) {
    const auto h = static_cast<HandleRegistry::Handle>(handle);
    EXPECT_EQ(*registry.FindEntry(h)->input, cert.der);
    ASSERT_TRUE(registry.Parse(h, nullptr, nullptr));
    const Krnl::RegistryEntry* entry = registry.FindEntry(h);
    EXPECT_TRUE(entry->parsed);
    EXPECT_EQ(entry->tree->Tag(), 0x30);
    EXPECT_EQ(entry->tree->Length(), static_cast<int64_t>(cert.der.size()));
  }
}

TEST(KernelInputTest, NodeCopiedOutOfAnEntrySurvivesClose) {
  HandleRegistry registry;
  int32_t handle = 0;
  ASSERT_EQ(Krnl::OpenInput(kSeq.data(), 5, &handle, registry), KRO_OK);
  const auto h = static_cast<HandleRegistry::Handle>(handle);
  ASSERT_TRUE(registry.Parse(h, nullptr, nullptr));
  // The node is copied by reference out of the tree, and the input is held by a separate RefPtr.
  // Both must stay usable after the close, once FindEntry no longer finds the handle.
  asn1::AObjRef child = *registry.FindEntry(h)->tree->Child(0);
  Krnl::RefPtr<std::string> input = registry.FindEntry(h)->input;
  EXPECT_EQ(Krnl::CloseInput(handle, registry), KRO_OK);
  EXPECT_EQ(registry.FindEntry(h), nullptr);
  EXPECT_EQ(child->Tag(), 0x02);
  EXPECT_EQ(child->ContentString(*input, 0), std::string("\x05", 1));
}

// Each open after a close (whose buffer the next open reuses) holds exactly
// its own first element, whatever the sizes and forms before it.
TEST(KernelInputTest, OpenAfterCloseHoldsOnlyTheNewInput) {
  const SystemCertificate cert = LoadSystemCertificate("ISRG_Root_X1.pem");
  if (cert.der.empty()) GTEST_SKIP() << "ISRG_Root_X1.pem not in the system store";
  const std::string withTrailer = kSeq + std::string(10, '\xEE');
  struct Step {
    const std::string* data;
    const std::string* expected;
  };
  // The steps mix large and small inputs and PEM and DER forms. If a buffer reused from an earlier
  // open kept any of its old bytes, the stored input or the parsed length would not match the
  // step's expected value.
  const Step steps[] = {{&cert.der, &cert.der}, {&kSeq, &kSeq},         {&cert.pem, &cert.der},
                        {&withTrailer, &kSeq},  {&cert.der, &cert.der}, {&cert.pem, &cert.der},
                        {&kSeq, &kSeq}};
  HandleRegistry registry;
  for (const Step& step : steps) {
    int32_t handle = 0;
    ASSERT_EQ(Krnl::OpenInput(step.data->data(), static_cast<int32_t>(step.data->size()),
                              &handle, registry),
              KRO_OK);
    const auto h = static_cast<HandleRegistry::Handle>(handle);
    EXPECT_EQ(*registry.FindEntry(h)->input, *step.expected);
    ASSERT_TRUE(registry.Parse(h, nullptr, nullptr));
    EXPECT_EQ(registry.FindEntry(h)->tree->Length(),
              static_cast<int64_t>(step.expected->size()));
    EXPECT_EQ(Krnl::CloseInput(handle, registry), KRO_OK);
  }
  EXPECT_EQ(registry.Count(), 0u);
}

// DER of a SEQUENCE { OCTET STRING } of `total` bytes (260 to 65539).
std::string SequenceOfSize(size_t total) {
  // Each of the two headers takes 4 bytes: a tag, a length marker and a two-byte big-endian
  // length. For a total of 2000, content is 1996 and filler is 1992, giving 4 + 4 + 1992 = 2000
  // bytes.
  const size_t content = total - 4;
  const size_t filler = content - 4;
  std::string der = {'\x30', '\x82', static_cast<char>(content >> 8), static_cast<char>(content)};
  der += {'\x04', '\x82', static_cast<char>(filler >> 8), static_cast<char>(filler)};
  der.append(filler, 'Z');
  return der;
}

// A close keeps the input for the registry's next open only when no one
// else holds it and its buffer is modest; the next open loads into that
// buffer, once. An entry removed by the registry alone keeps nothing.
TEST(KernelInputTest, CloseKeepsAnUnsharedModestInputForTheNextOpen) {
  struct Case {
    const char* what;
    size_t size;
    bool shareIt;
    bool closeInput;  // CloseInput; otherwise HandleRegistry::Remove alone
    bool kept;
  };
  // The second and third cases sit exactly at kSpareInputCapacity and one byte above it, because
  // the buffer capacity equals the case's size.
  const Case cases[] = {
      {"unshared, a certificate's size", 2000, false, true, true},
      {"unshared, at the limit", Krnl::kSpareInputCapacity, false, true, true},
      {"unshared, larger than the limit", Krnl::kSpareInputCapacity + 1, false, true, false},
      {"shared with a caller", 2000, true, true, false},
      {"removed by HandleRegistry::Remove alone", 2000, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandleRegistry registry;
    const std::string bytes = SequenceOfSize(c.size);
    int32_t handle = 0;
    ASSERT_EQ(Krnl::OpenInput(bytes.data(), static_cast<int32_t>(bytes.size()), &handle, registry),
              KRO_OK);
    const auto h = static_cast<HandleRegistry::Handle>(handle);
    Krnl::RefPtr<std::string> input = registry.FindEntry(h)->input;
    ASSERT_EQ(input->capacity(), c.size) << "a new string holds exactly its bytes";
    ASSERT_TRUE(registry.Parse(h, nullptr, nullptr));
    const char* buffer = input->data();
    // After this step, the entry is the only holder of the input unless the case keeps a second
    // reference in shared.
    Krnl::RefPtr<std::string> shared = c.shareIt ? input : Krnl::RefPtr<std::string>();
    input = Krnl::RefPtr<std::string>();
    if (c.closeInput) {
      EXPECT_EQ(Krnl::CloseInput(handle, registry), KRO_OK);
    } else {
      registry.Remove(h);
    }

    int32_t next = 0;
    ASSERT_EQ(Krnl::OpenInput(kSeq.data(), 5, &next, registry), KRO_OK);
    const std::string& nextInput = *registry.FindEntry(static_cast<HandleRegistry::Handle>(next))->input;
    EXPECT_EQ(nextInput, kSeq);
    // Comparing data pointers shows whether the next open loaded its bytes into the closed entry's
    // buffer.
    EXPECT_EQ(nextInput.data() == buffer, c.kept);
    if (c.shareIt) {
      EXPECT_EQ(*shared, bytes) << "a shared input stays as it was";
    }
    int32_t another = 0;
    ASSERT_EQ(Krnl::OpenInput(kSeq.data(), 5, &another, registry), KRO_OK);
    const std::string& anotherInput =
        *registry.FindEntry(static_cast<HandleRegistry::Handle>(another))->input;
    EXPECT_EQ(anotherInput, kSeq);
    // Even when the previous open took the kept buffer, this second open after the close must get
    // a different one.
    EXPECT_NE(anotherInput.data(), buffer) << "taken once only";
  }
}

// Open, parse, embedded parse and close from several threads on the module's
// registry: every call succeeds, every handle is positive, and every entry
// goes away again.
TEST(KernelInputTest, ConcurrentOpenParseAndCloseOnTheModuleRegistry) {
  HandleRegistry& registry = HandleRegistry::Instance();
  // The module's registry is shared across the whole process, so the check is against the count at
  // the start, not against zero.
  const size_t before = registry.Count();
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::vector<int32_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        int32_t handle = 0;
        // Without a registry argument, OpenInput and CloseInput must act on
        // HandleRegistry::Instance(); otherwise the count taken from it would not come back to its
        // start.
        if (Krnl::OpenInput(kSeq.data(), 5, &handle) != KRO_OK) ++failures;
        seen[t].push_back(handle);
        if (!registry.Parse(static_cast<HandleRegistry::Handle>(handle), nullptr, nullptr)) {
          ++failures;
        }
        int32_t temporary = 0;
        {
          // Here the caller holds HandleRegistry::Mutex() through a guard around ParseAndAdd. The
          // handle it writes to temporary is removed only after the guard has released the lock.
          EventMutexGuard lock(HandleRegistry::Mutex());
          if (!registry.ParseAndAdd(Krnl::MakeRef<std::string>(kSeq), &temporary, nullptr, nullptr)
                   ->IsSet()) {
            ++failures;
          }
        }
        registry.Remove(static_cast<HandleRegistry::Handle>(temporary));
        Krnl::CloseInput(handle);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(registry.Count(), before);
  for (const auto& handles : seen) {
    // A failed open writes -1, so checking every handle is positive also catches opens that failed
    // silently.
    for (int32_t handle : handles) EXPECT_GT(handle, 0);
  }
}

}  // namespace
