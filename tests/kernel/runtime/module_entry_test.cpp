/*
 * Checks ModuleEntry. A non-null reserved pointer gives 0 for every reason, the other reasons with
 * null give 1, and a process attach binds the registry, as IsRegistryBound reports.
 */
#include "kernel/runtime/module_entry.h"

#include <gtest/gtest.h>

#include "kernel/runtime/thread_binding.h"

namespace {

TEST(ModuleEntryTest, NonNullReservedIsRefusedForEveryReason) {
  int reserved = 0;
  for (int reason : {KRO_PROCESS_ATTACH, KRO_PROCESS_DETACH, KRO_THREAD_ATTACH, KRO_THREAD_DETACH}) {
    EXPECT_EQ(ModuleEntry(reason, &reserved), 0) << "reason " << reason;
  }
}

TEST(ModuleEntryTest, AttachBindsTheRegistry) {
  for (int reason : {KRO_PROCESS_DETACH, KRO_THREAD_ATTACH, KRO_THREAD_DETACH}) {
    EXPECT_EQ(ModuleEntry(reason, nullptr), 1);
  }
  EXPECT_EQ(ModuleEntry(KRO_PROCESS_ATTACH, nullptr), 1);
  EXPECT_TRUE(IsRegistryBound());
}

}  // namespace
