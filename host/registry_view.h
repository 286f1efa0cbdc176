// A snapshot of a thread registry's list, taken under its lock.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/runtime/thread_types.h"

namespace krohost {

struct NodeView {
  const ThreadNode* node;
  int32_t seq;
  int32_t threadId;
  int32_t startState;
  int32_t runState;
  bool isMain;
};

std::vector<NodeView> SnapshotRegistry(ThreadRoot* root);

}  // namespace krohost
