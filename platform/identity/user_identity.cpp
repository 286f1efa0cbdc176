/*
 * Builds a SID-style text from the real user id, and reads the user's name and home folder from
 * the password database with getpwuid_r. GetUserIdentity checks both fields against the byte
 * limits and takes the SID text from GetCurrentUserSid. It assigns its three outputs only after
 * every check has passed.
 */
#include "platform/identity/user_identity.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "kernel/runtime/error_record.h"

namespace {

constexpr size_t kMaxNameBytes = 63;
constexpr size_t kMaxFolderBytes = 259;
// getpwuid_r's buffer grows on ERANGE up to this size.
constexpr size_t kMaxEntryBuffer = 1u << 20;

}  // namespace

std::string UserSidText(uint32_t uid) { return "S-1-22-1-" + std::to_string(uid); }

int32_t GetCurrentUserSid(UserSidRecord* record) {
  if (record == nullptr) return -1;
  std::memset(record, 0, sizeof *record);
  const uid_t uid = ::getuid();
  const std::string text = UserSidText(uid);
  // For any 32-bit uid the text is at most 19 bytes, so it always fits the 256-byte field.
  BoundedCopy(record->sidText, text.c_str(), sizeof record->sidText);
  record->lastSubAuthority = static_cast<int32_t>(uid);
  return 0;
}

void GetUserIdentity(std::string* name, std::string* sidText, std::string* profileFolder) {
  name->clear();
  sidText->clear();
  profileFolder->clear();
  try {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it suggests no size; 16384 bytes are tried then.
    size_t size = suggested > 0 ? static_cast<size_t>(suggested) : 16384;
    std::vector<char> buffer;
    struct passwd entry;
    struct passwd* found = nullptr;
    int error;
    for (;;) {
      buffer.resize(size);
      error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
      // Only ERANGE retries, doubling the size (16384, 32768, ...). At 1 MiB the last ERANGE is
      // kept and reported below.
      if (error != ERANGE || size >= kMaxEntryBuffer) break;
      size *= 2;
    }
    if (error != 0 || found == nullptr) {
      SetThreadError(error != 0 ? error : ENOENT, 0, nullptr, KRO_ERRFLAG_ERRNO_TEXT);
      return;
    }
    const size_t nameLength = entry.pw_name != nullptr ? std::strlen(entry.pw_name) : 0;
    const size_t folderLength = entry.pw_dir != nullptr ? std::strlen(entry.pw_dir) : 0;
    // An empty or too long field returns with the outputs still empty and no thread error
    // recorded.
    if (nameLength == 0 || nameLength > kMaxNameBytes) return;
    if (folderLength == 0 || folderLength > kMaxFolderBytes) return;
    UserSidRecord record;
    if (GetCurrentUserSid(&record) != 0) return;
    std::string nameText(entry.pw_name, nameLength);
    std::string folderText(entry.pw_dir, folderLength);
    std::string sid(record.sidText);
    *name = std::move(nameText);
    *sidText = std::move(sid);
    *profileFolder = std::move(folderText);
  } catch (const std::exception&) {
    name->clear();
    sidText->clear();
    profileFolder->clear();
  }
}
