// Preloaded into the configuration program under test: the password
// database's home folder of every entry becomes $KRO_TEST_PROFILE_DIR, so the
// program's per-user folder and settings (and the Java VM's user.home) live
// in the test's temporary folder. Everything else comes from the real
// database.
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>

namespace {

using GetPwUidR = int (*)(uid_t, struct passwd*, char*, size_t, struct passwd**);
using GetPwUid = struct passwd* (*)(uid_t);

void Redirect(struct passwd* entry) {
  const char* folder = std::getenv("KRO_TEST_PROFILE_DIR");
  if (entry != nullptr && folder != nullptr && folder[0] == '/') {
    entry->pw_dir = const_cast<char*>(folder);
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int getpwuid_r(uid_t uid, struct passwd* entry,
                                                      char* buffer, size_t size,
                                                      struct passwd** result) {
  static const auto real = reinterpret_cast<GetPwUidR>(::dlsym(RTLD_NEXT, "getpwuid_r"));
  const int error = real(uid, entry, buffer, size, result);
  if (error == 0) Redirect(*result);
  return error;
}

__attribute__((visibility("default"))) struct passwd* getpwuid(uid_t uid) {
  static const auto real = reinterpret_cast<GetPwUid>(::dlsym(RTLD_NEXT, "getpwuid"));
  struct passwd* entry = real(uid);
  Redirect(entry);
  return entry;
}
}
