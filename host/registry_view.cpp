/*
 * Copies each node of the root's list, with its states and whether it is the main node, into a
 * vector under the root's lock; a null root yields an empty vector.
 */
#include "host/registry_view.h"

namespace krohost {

std::vector<NodeView> SnapshotRegistry(ThreadRoot* root) {
  std::vector<NodeView> nodes;
  if (root == nullptr) return nodes;
  pthread_mutex_lock(&root->lock);
  for (ThreadNode* n = root->head; n != nullptr; n = n->next) {
    nodes.push_back({n, n->seq, LoadState(&n->threadId), LoadState(&n->startState),
                     LoadState(&n->runState), n == root->mainNode});
  }
  pthread_mutex_unlock(&root->lock);
  return nodes;
}

}  // namespace krohost
