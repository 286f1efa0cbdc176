/*
 * Picks the current user's identity, either from a source that was set with SetUserIdentitySource
 * or from the platform's GetUserIdentity. The source pointer is atomic so it can be swapped while
 * other threads read it.
 */
#include "configstore/identity/identity_source.h"

#include <atomic>

#include "platform/identity/user_identity.h"

namespace krodb {
namespace {
std::atomic<UserIdentitySource> g_source{nullptr};
}

UserIdentity CurrentUserIdentity() {
  UserIdentity identity;
  // The source is loaded once and that copy is both tested and called, so a concurrent
  // SetUserIdentitySource(nullptr) cannot leave a null pointer being called here.
  if (const UserIdentitySource source = g_source.load()) {
    source(&identity);
  } else {
    GetUserIdentity(&identity.name, &identity.sidText, &identity.profileFolder);
  }
  return identity;
}

void SetUserIdentitySource(UserIdentitySource source) { g_source.store(source); }

}  // namespace krodb
