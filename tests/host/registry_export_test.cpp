// A host program that exports `__thrRoot`: the modules it loads join its
// registry.
#include <gtest/gtest.h>

#include <thread>

#include "host/registry_view.h"
#include "kernel/runtime/error_record.h"
#include "platform/threads/thread_registry.h"
#include "tests/host/probe_api.h"

// Defined by this executable. The first test checks that a loaded module binds to this same root.
extern "C" ThreadRoot __thrRoot;

namespace {

// Snapshots the executable's registry and compares node addresses. A joined worker must no longer
// appear.
bool Listed(const ThreadNode* node) {
  for (const auto& n : krohost::SnapshotRegistry(&__thrRoot)) {
    if (n.node == node) return true;
  }
  return false;
}

TEST(RegistryExportTest, ModuleJoinsTheExecutablesRegistry) {
  ProbeApi probe;
  ASSERT_TRUE(probe.Load(KRO_PROBE_MODULE_A));
  EXPECT_EQ(probe.boundRoot(), &__thrRoot);
  EXPECT_EQ(probe.currentNode(), __thrRoot.mainNode) << "the host's main thread, seen from the module";

  ThreadNode* worker = probe.startWorker();
  ASSERT_NE(worker, nullptr);
  EXPECT_TRUE(Listed(worker)) << "the module's thread is in the executable's list";
  // The newest thread is expected at the head of the list.
  EXPECT_EQ(__thrRoot.head, worker);
  EXPECT_EQ(LoadState(&worker->runState), 1);
  // Joining sets the release event. The value 42 is what Worker returns once that event wakes it.
  EXPECT_EQ(probe.joinWorker(worker), 42);
  EXPECT_FALSE(Listed(worker));
}

TEST(RegistryExportTest, TwoModulesShareOneRegistryAndKeepTheirErrorRecords) {
  ProbeApi a;
  ProbeApi b;
  ASSERT_TRUE(a.Load(KRO_PROBE_MODULE_A));
  ASSERT_TRUE(b.Load(KRO_PROBE_MODULE_B));
  EXPECT_EQ(a.boundRoot(), b.boundRoot());

  ThreadNode* wa = a.startWorker();
  ThreadNode* wb = b.startWorker();
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wb, nullptr);
  EXPECT_TRUE(Listed(wa));
  EXPECT_TRUE(Listed(wb));
  // Two modules share one registry, so workers from A and B must get distinct sequence numbers.
  EXPECT_NE(wa->seq, wb->seq) << "one sequence for the whole process";
  EXPECT_EQ(a.joinWorker(wa), 42);
  EXPECT_EQ(b.joinWorker(wb), 42);

  // The host's record gets systemCode 1 and each module then sets its own. Reading 1, 2 and 3 back
  // shows that the three records stay apart on the same thread.
  SetThreadError(0, 1, nullptr, 2);
  a.setError(2);
  b.setError(3);
  EXPECT_EQ(GetThreadErrorRecord()->systemCode, 1);
  EXPECT_EQ(a.errorCode(), 2);
  EXPECT_EQ(b.errorCode(), 3);
  int32_t otherThread = 0;
  // A fresh thread reads module A's record. A result of 0 shows the record is per thread as well
  // as per module.
  std::thread t([&] { otherThread = a.errorCode(); });
  t.join();
  EXPECT_EQ(otherThread, 0) << "another thread has a fresh record";
}

}  // namespace

int main(int argc, char** argv) {
  // Looks up the main thread's node before any test runs, so the first test can compare the
  // module's current node with __thrRoot.mainNode.
  FindCurrentThreadNode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
