// OBJECT IDENTIFIER nodes keep their content octets as parsed and make their
// dotted text on first request: trees are read without locks, so several
// threads may ask for the same node's text at once (run under
// ThreadSanitizer). A failed allocation while the text is made leaves the
// node readable.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/parse_der.h"
#include "tests/fakes/alloc/failing_new.h"
#include "tests/kernel/asn1/test_bytes.h"

namespace {

using asn1test::Hex;

struct OidCase {
  const char* content;  // content octets in hex
  const char* dotted;
};

const OidCase kOids[] = {
    {"2A 86 48 86 F7 0D 01 01 0B", "1.2.840.113549.1.1.11"},
    {"55 04 03", "2.5.4.3"},
    {"2A 81 80 00", "1.2.16384"},
    {"00", "0.0"},
    {"7F", "2.47"},
    {"88 37 01", "2.999.1"},
    // A 128-bit arc under 2.25.
    {"69 83 C5 C2 A1 FB 9B EE DE 96 9A 9E 9B DE A2 B0 85 CE 81 6A",
     "2.25.301414210326227244521810813346926264554"},
};

// SEQUENCE { OID ... } over every case, and the expected text of each child.
std::string SequenceOfOids() {
  std::string body;
  for (const OidCase& c : kOids) {
    const std::string content = Hex(c.content);
    body += '\x06';
    body += static_cast<char>(content.size());
    body += content;
  }
  return std::string("\x30", 1) + static_cast<char>(body.size()) + body;
}

asn1::AObjRef ParseOrFail(const std::string& input) {
  asn1::ParseResult result;
  const unsigned zero = 0;
  EXPECT_TRUE(asn1::ParseDerTree(input, &result, &zero, &zero));
  return result.tree;
}

TEST(OidNode, ParsedNodesAnswerFromTheirOctets) {
  const std::string input = SequenceOfOids();
  const asn1::AObjRef root = ParseOrFail(input);
  ASSERT_TRUE(root.IsSet());
  ASSERT_EQ(root->Children()->size(), std::size(kOids));
  for (size_t i = 0; i < std::size(kOids); ++i) {
    const asn1::AObjRef& node = (*root->Children())[i];
    const std::string content = Hex(kOids[i].content);
    const std::string der = std::string(1, '\x06') + static_cast<char>(content.size()) + content;
    EXPECT_EQ(asn1::EncodeToString(*node, input), der) << kOids[i].dotted;
    EXPECT_EQ(node->EncodedSize(), der.size()) << kOids[i].dotted;
    EXPECT_EQ(node->ContentString(input, 0), kOids[i].dotted);
    EXPECT_EQ(node->DisplayText(input), kOids[i].dotted);
    EXPECT_TRUE(node->ContainsOid(kOids[i].dotted));
    // The clone keeps the octets and the text.
    const asn1::AObjRef clone = node->Clone(input);
    EXPECT_EQ(asn1::EncodeToString(*clone, input), der) << kOids[i].dotted;
    EXPECT_EQ(clone->ContentString(input, 0), kOids[i].dotted);
  }
  EXPECT_EQ(asn1::EncodeToString(*root, input), input);
}

// A node built from text keeps that text as given, also in its clone.
TEST(OidNode, NodesFromTextKeepTheirText) {
  for (const char* text : {"2.5.4.3", "2.5.4.03", "1"}) {
    const asn1::AObjRef node = asn1::MakeOidObj(6, text);
    EXPECT_EQ(node->ContentString({}, 0), text);
    EXPECT_EQ(node->Clone({})->ContentString({}, 0), text);
  }
  EXPECT_EQ(asn1::EncodeToString(*asn1::MakeOidObj(6, "2.5.4.03"), {}), Hex("06 03 55 04 03"));
}

// OIDs whose text is too long for the string's own bytes, so making it
// allocates.
const OidCase kLongOids[] = {
    {"2A 86 48 86 F7 0D 01 01 0B", "1.2.840.113549.1.1.11"},
    {"69 83 C5 C2 A1 FB 9B EE DE 96 9A 9E 9B DE A2 B0 85 CE 81 6A",
     "2.25.301414210326227244521810813346926264554"},
};

// One parsed OBJECT IDENTIFIER, in a SEQUENCE, and its input.
struct OidNodeInput {
  explicit OidNodeInput(const OidCase& c) {
    const std::string content = Hex(c.content);
    oidDer = std::string(1, '\x06') + static_cast<char>(content.size()) + content;
    input = std::string(1, '\x30') + static_cast<char>(oidDer.size()) + oidDer;
    root = ParseOrFail(input);
    if (root.IsSet() && root->Child(0) != nullptr) node = *root->Child(0);
  }
  std::string oidDer;
  std::string input;
  asn1::AObjRef root;
  asn1::AObjRef node;
};

// The node reads that answer with the dotted text.
struct TextRead {
  const char* name;
  std::function<std::string(const asn1::AObj&, const std::string& input, const std::string& dotted)>
      read;
};

const TextRead kTextReads[] = {
    {"ContentString",
     [](const asn1::AObj& n, const std::string& in, const std::string&) {
       return n.ContentString(in, 0);
     }},
    {"DisplayText",
     [](const asn1::AObj& n, const std::string& in, const std::string&) {
       return n.DisplayText(in);
     }},
    {"ContentView",
     [](const asn1::AObj& n, const std::string& in, const std::string&) {
       return std::string(n.ContentView(in, 0).View());
     }},
    {"ContentData",
     [](const asn1::AObj& n, const std::string& in, const std::string&) {
       return std::string(n.ContentData(in));
     }},
    {"ContainsOid",
     [](const asn1::AObj& n, const std::string&, const std::string& dotted) {
       return n.ContainsOid(dotted) ? dotted : std::string("not found");
     }},
};

// Runs `read` with the calling thread's next allocation failing (after
// `beforeFailing`); true when the read threw std::bad_alloc.
bool ReadFailsOnAllocation(const std::function<void()>& read,
                           std::function<void()> beforeFailing = {}) {
  krofake::FailNextAllocation(std::move(beforeFailing));
  try {
    read();
  } catch (const std::bad_alloc&) {
    return !krofake::NextAllocationFails();
  }
  krofake::AllocateNormally();
  return false;
}

// The allocation fails while the text is made: the read throws, and the next
// read of the same node on the same thread makes the text.
TEST(OidNode, ReadAfterAFailedAllocationMakesTheText) {
  for (const OidCase& oid : kLongOids) {
    for (const TextRead& r : kTextReads) {
      SCOPED_TRACE(std::string(r.name) + " of " + oid.dotted);
      const OidNodeInput parsed(oid);
      ASSERT_TRUE(parsed.node.IsSet());
      const asn1::AObj& node = *parsed.node;
      const std::string dotted = oid.dotted;
      EXPECT_TRUE(ReadFailsOnAllocation([&] { r.read(node, parsed.input, dotted); }));
      EXPECT_EQ(r.read(node, parsed.input, dotted), dotted);
      EXPECT_EQ(r.read(node, parsed.input, dotted), dotted) << "made once, read again";
      EXPECT_EQ(asn1::EncodeToString(node, parsed.input), parsed.oidDer);
    }
  }
}

// Readers that find the text being made wait; when the maker's allocation
// fails, they make the text themselves and all of them get it, at one
// address.
TEST(OidNode, ReadersWaitingWhileTheMakerFailsGetTheText) {
  constexpr int kWaiting = 4;
  for (const OidCase& oid : kLongOids) {
    SCOPED_TRACE(oid.dotted);
    const OidNodeInput parsed(oid);
    ASSERT_TRUE(parsed.node.IsSet());
    const asn1::AObj& node = *parsed.node;
    std::atomic<int> started{0};
    std::vector<std::string> texts(kWaiting);
    std::vector<const char*> addresses(kWaiting);
    std::vector<std::thread> readers;
    // Runs inside the maker's failing allocation, so the node is being made.
    auto startReaders = [&] {
      for (int i = 0; i < kWaiting; ++i) {
        readers.emplace_back([&, i] {
          started.fetch_add(1);
          texts[i] = node.ContentString(parsed.input, 0);
          addresses[i] = node.ContentData(parsed.input);
        });
      }
      while (started.load() < kWaiting) std::this_thread::yield();
      // Time for them to reach the wait; one that comes later finds no text
      // and makes it, which must give the same answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    EXPECT_TRUE(
        ReadFailsOnAllocation([&] { (void)node.ContentString(parsed.input, 0); }, startReaders));
    for (std::thread& reader : readers) reader.join();
    ASSERT_EQ(readers.size(), static_cast<size_t>(kWaiting));
    const char* address = node.ContentData(parsed.input);
    for (int i = 0; i < kWaiting; ++i) {
      EXPECT_EQ(texts[i], oid.dotted) << "reader " << i;
      EXPECT_EQ(addresses[i], address) << "reader " << i;
    }
    EXPECT_EQ(node.ContentString(parsed.input, 0), oid.dotted);
  }
}

TEST(OidNode, ConcurrentFirstReadsOfTheTextAgree) {
  const std::string input = SequenceOfOids();
  for (int round = 0; round < 20; ++round) {
    const asn1::AObjRef root = ParseOrFail(input);
    ASSERT_TRUE(root.IsSet());
    const asn1::AObjList& children = *root->Children();
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<std::vector<const char*>> addresses(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        for (size_t i = 0; i < children.size(); ++i) {
          // Every thread starts at another node, so first reads collide.
          const size_t k = (i + static_cast<size_t>(t)) % children.size();
          const asn1::AObj& node = *children[k];
          const char* data = node.ContentData(input);
          const Krnl::ByteView view = node.ContentView(input, 0);
          if (std::string(view.View()) != kOids[k].dotted) wrong.fetch_add(1);
          if (!node.ContainsOid(kOids[k].dotted)) wrong.fetch_add(1);
          if (!root->ContainsOid(kOids[k].dotted)) wrong.fetch_add(1);
          addresses[t].push_back(data);
        }
      });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // The text lies at one address for all readers.
    for (size_t k = 0; k < children.size(); ++k) {
      const char* expected = children[k]->ContentData(input);
      for (int t = 0; t < kThreads; ++t) {
        const size_t i = (k + children.size() - static_cast<size_t>(t)) % children.size();
        EXPECT_EQ(addresses[t][i], expected) << "thread " << t << " node " << k;
      }
    }
  }
}

}  // namespace
