// The current user's identity: name, a stable identifier text in the form of
// a SID, and the profile (home) folder, all from the password database.
//
// These never change for a user: the per-user cipher key is derived from
// them, so the environment (HOME, USER) is deliberately not consulted.
#pragma once

#include <cstdint>
#include <string>

struct UserSidRecord {
  char sidText[256];          // "S-1-22-1-" + uid, NUL-terminated, rest zero
  int32_t lastSubAuthority;   // the uid; -1 when unknown
};

// "S-1-22-1-" followed by the real user id in decimal.
std::string UserSidText(uint32_t uid);

// 0, or -1 for NULL. Zeroes the record first.
int32_t GetCurrentUserSid(UserSidRecord* record);

// All three or nothing: `name` (pw_name, at most 63 bytes), `sidText` and
// `profileFolder` (pw_dir, at most 259 bytes) of the real user id. On any
// failure (no entry, an empty or too long field) all three are empty.
void GetUserIdentity(std::string* name, std::string* sidText, std::string* profileFolder);
