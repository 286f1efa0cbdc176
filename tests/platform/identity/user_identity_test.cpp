/*
 * Compares GetUserIdentity and GetCurrentUserSid with the password database entry for the real
 * user id, read through the getent tool. The SID text is S-1-22-1- followed by the numeric uid.
 * Another test changes HOME, USER and LOGNAME to show the results do not follow those variables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/identity/user_identity.h"

namespace {

// The user's line of the password database as the getent tool prints it:
// name:password:uid:gid:gecos:dir:shell.
std::vector<std::string> GetentFields() {
  const std::string command = "getent passwd " + std::to_string(::getuid());
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string line;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) line += buffer;
  ::pclose(pipe);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::vector<std::string> fields;
  size_t start = 0;
  // Splits at every colon. A line without one still yields a single field, so a missing entry
  // gives one empty field and fails the size check.
  for (size_t colon; (colon = line.find(':', start)) != std::string::npos; start = colon + 1) {
    fields.push_back(line.substr(start, colon - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

TEST(UserIdentityTest, MatchesThePasswordDatabase) {
  const auto fields = GetentFields();
  ASSERT_EQ(fields.size(), 7u) << "getent passwd gave no entry for this user";
  std::string name, sid, profile;
  GetUserIdentity(&name, &sid, &profile);
  EXPECT_EQ(name, fields[0]);
  // Field 2 is the uid and field 5 the home directory.
  EXPECT_EQ(sid, "S-1-22-1-" + fields[2]);
  EXPECT_EQ(profile, fields[5]);
}

TEST(UserIdentityTest, StableAcrossCallsAndEnvironment) {
  std::string name, sid, profile;
  GetUserIdentity(&name, &sid, &profile);
  ASSERT_FALSE(profile.empty());

  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::setenv("HOME", "/somewhere/else", 1);
  ::setenv("USER", "somebody-else", 1);
  ::setenv("LOGNAME", "somebody-else", 1);
  std::string name2 = "x", sid2 = "x", profile2 = "x";
  GetUserIdentity(&name2, &sid2, &profile2);
  if (home != nullptr) {
    ::setenv("HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  EXPECT_EQ(name2, name);
  EXPECT_EQ(sid2, sid);
  EXPECT_EQ(profile2, profile);
}

TEST(UserIdentityTest, SidRecord) {
  UserSidRecord record;
  // The record is first filled with 0x55, so the loop below can prove that every byte after the
  // text was zeroed rather than left over.
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(GetCurrentUserSid(&record), 0);
  const std::string expected = "S-1-22-1-" + std::to_string(::getuid());
  EXPECT_EQ(std::string(record.sidText), expected);
  // The last sub-authority is the uid itself.
  EXPECT_EQ(record.lastSubAuthority, static_cast<int32_t>(::getuid()));
  for (size_t i = expected.size(); i < sizeof record.sidText; ++i) {
    ASSERT_EQ(record.sidText[i], '\0') << "byte " << i;
  }
  EXPECT_EQ(GetCurrentUserSid(nullptr), -1);
  EXPECT_EQ(UserSidText(1001), "S-1-22-1-1001");
}

}  // namespace
