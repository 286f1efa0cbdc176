// A host program without `__thrRoot`: each module sets up a registry of its
// own, and the attaching thread is that registry's main node.
#include <gtest/gtest.h>

#include "host/registry_view.h"
#include "kernel/runtime/thread_binding.h"
#include "platform/threads/thread_registry.h"
#include "tests/host/probe_api.h"

namespace {

// Searches a chosen root, so the module's own registry and the program's can each be checked for
// the same worker.
bool Listed(ThreadRoot* root, const ThreadNode* node) {
  for (const auto& n : krohost::SnapshotRegistry(root)) {
    if (n.node == node) return true;
  }
  return false;
}

TEST(RegistryFallbackTest, ModuleRunsOnARootOfItsOwn) {
  // Precondition: this program owns no root, which is the case the module's fallback handles.
  ASSERT_FALSE(IsRootOwner());
  ProbeApi probe;
  ASSERT_TRUE(probe.Load(KRO_PROBE_MODULE_A));
  ThreadRoot* own = probe.boundRoot();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, BoundThreadRoot()) << "not the program's registry";

  ThreadNode* self = probe.currentNode();
  ASSERT_NE(self, nullptr);
  // The attaching thread becomes the main node of the module's new root, with sequence 0.
  EXPECT_EQ(self, own->mainNode) << "the attaching thread is the module's main node";
  EXPECT_EQ(LoadState(&self->runState), 1);
  EXPECT_EQ(self->seq, 0);

  ThreadNode* worker = probe.startWorker();
  ASSERT_NE(worker, nullptr);
  EXPECT_TRUE(Listed(own, worker));
  // The worker appears only in the module's root, never in the program's.
  EXPECT_FALSE(Listed(BoundThreadRoot(), worker));
  EXPECT_EQ(probe.joinWorker(worker), 42);
}

TEST(RegistryFallbackTest, TwoModulesHaveSeparateRoots) {
  ProbeApi a;
  ProbeApi b;
  ASSERT_TRUE(a.Load(KRO_PROBE_MODULE_A));
  ASSERT_TRUE(b.Load(KRO_PROBE_MODULE_B));
  // With no shared root, each module builds its own, so A and B report different roots.
  EXPECT_NE(a.boundRoot(), b.boundRoot());
}

}  // namespace
