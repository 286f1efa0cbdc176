// Where the settings store and the cipher natives learn the user's identity:
// the password database, or a source that tests set so that they never touch
// the real profile folder.
#pragma once

#include <string>

namespace krodb {

struct UserIdentity {
  std::string name;
  std::string sidText;
  std::string profileFolder;
};

using UserIdentitySource = void (*)(UserIdentity* out);

// The identity of the current user (all three texts, or all empty).
UserIdentity CurrentUserIdentity();
// NULL restores the password database.
void SetUserIdentitySource(UserIdentitySource source);

}  // namespace krodb
