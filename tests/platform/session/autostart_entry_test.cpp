/*
 * Tests the desktop-entry helpers and the autostart entry built on them. Quoting and splitting are
 * checked as a round trip: a program path quoted for an Exec line must split back into exactly
 * that one argument. Lookups read keys only from the Desktop Entry group. The fixture points
 * XDG_CONFIG_HOME at a temporary folder, so the autostart functions create, read and delete
 * Korvalis.desktop there, and an entry counts as enabled only when its Exec names the given
 * launcher alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/session/autostart_entry.h"
#include "platform/session/desktop_entry.h"
#include "tests/platform/files/temp_dir.h"

namespace {

TEST(DesktopEntryTest, ExecQuotingRoundTrips) {
  struct Case {
    const char* program;
    const char* stored;  // the Exec value as written to the file
  };
  // These are C++ literals, so the file holds one level of backslashes fewer than shown:
  // /opt/back\slash is stored as "/opt/back\\\\slash", a quote, backtick or dollar gets two
  // backslashes, and a percent sign is doubled.
  const Case cases[] = {
      {"/opt/kro/kroLauncher", "\"/opt/kro/kroLauncher\""},
      {"/opt/my programs/kroLauncher", "\"/opt/my programs/kroLauncher\""},
      {"/opt/a\"b`c$d/x", "\"/opt/a\\\\\"b\\\\`c\\\\$d/x\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%/x", "\"/opt/100%%/x\""},
      {"/opt/\xC3\xA4/x", "\"/opt/\xC3\xA4/x\""},
  };
  for (const auto& c : cases) {
    std::string stored;
    ASSERT_TRUE(QuoteExecValue(c.program, &stored)) << c.program;
    EXPECT_EQ(stored, c.stored);
    std::vector<std::string> arguments;
    ASSERT_TRUE(SplitExecValue(stored, &arguments)) << c.program;
    EXPECT_EQ(arguments, std::vector<std::string>{c.program});
  }
  std::string stored;
  // A newline or an empty path cannot be stored, so quoting fails.
  EXPECT_FALSE(QuoteExecValue("/opt/new\nline", &stored));
  EXPECT_FALSE(QuoteExecValue("", &stored));
}

TEST(DesktopEntryTest, SplitExecTable) {
  struct Case {
    const char* value;
    bool ok;
    std::vector<std::string> arguments;
  };
  // The file text \s is the escape for a space; outside quotes it splits the path in two. An
  // unclosed quote and the field code %U are rejected.
  const Case cases[] = {
      {"/usr/bin/app", true, {"/usr/bin/app"}},
      {"/usr/bin/app --flag  x", true, {"/usr/bin/app", "--flag", "x"}},
      {"/opt/my\\sdir/app", true, {"/opt/my", "dir/app"}},  // a space splits, unquoted
      {"\"/opt/a b\" \"\"", true, {"/opt/a b", ""}},
      {"\"/opt/open", false, {}},
      {"/usr/bin/app %U", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments;
    EXPECT_EQ(SplitExecValue(c.value, &arguments), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(arguments, c.arguments) << c.value;
    }
  }
}

TEST(DesktopEntryTest, FindValueInTheDesktopEntryGroup) {
  // Mixes a comment, another group, CRLF line ends, spaces around the equals sign and a localised
  // key.
  const std::string text =
      "# Exec=comment\n"
      "[Other]\nExec=other\n"
      "[Desktop Entry]\r\n"
      "Name = Korvalis \r\n"
      "Exec[de]=localised\n"
      "Exec  =  first\n"
      "Exec=second\n";
  std::string value;
  ASSERT_TRUE(FindDesktopEntryValue(text, "Exec", &value));
  // The first plain Exec wins over the second; Exec[de] does not match, and surrounding spaces and
  // the carriage return are trimmed.
  EXPECT_EQ(value, "first");
  ASSERT_TRUE(FindDesktopEntryValue(text, "Name", &value));
  EXPECT_EQ(value, "Korvalis");
  EXPECT_FALSE(FindDesktopEntryValue(text, "Hidden", &value));
  // Without a Desktop Entry header the key is not found.
  EXPECT_FALSE(FindDesktopEntryValue("Exec=x\n", "Exec", &value));
}

class AutostartEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder does not exist yet, so setting an entry must create it.
    config = dir / "config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    entry = config + "/autostart/Korvalis.desktop";
  }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

  void WriteEntry(const std::string& text) {
    std::filesystem::create_directories(config + "/autostart");
    // Each call overwrites the file the previous case left.
    std::ofstream(entry) << text;
  }

  TempDir dir;
  std::string config;
  std::string entry;
  // The space forces the stored Exec value into quotes.
  const std::string launcher = "/opt/kro system/kroLauncher";
};

TEST_F(AutostartEntryTest, EntryPathFollowsTheEnvironment) {
  std::string path;
  ASSERT_EQ(GetAutostartEntryPath(&path), KRO_OK);
  EXPECT_EQ(path, entry);

  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  ::setenv("HOME", dir.path().c_str(), 1);
  // A relative XDG_CONFIG_HOME, like an empty one below, falls back to HOME/.config.
  ASSERT_EQ(GetAutostartEntryPath(&path), KRO_OK);
  EXPECT_EQ(path, dir.path() + "/.config/autostart/Korvalis.desktop");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  ASSERT_EQ(GetAutostartEntryPath(&path), KRO_OK);
  EXPECT_EQ(path, dir.path() + "/.config/autostart/Korvalis.desktop");
}

TEST_F(AutostartEntryTest, SwitchOnAndOff) {
  EXPECT_FALSE(IsAutostartEntryEnabled(launcher.c_str()));
  EXPECT_TRUE(CanSetAutostartEntry()) << "missing folders can be created";

  ASSERT_EQ(SetAutostartEntry(true, launcher.c_str()), KRO_OK);
  std::stringstream text;
  text << std::ifstream(entry).rdbuf();
  EXPECT_EQ(text.str(),
            "[Desktop Entry]\nType=Application\nName=Korvalis\n"
            "Exec=\"/opt/kro system/kroLauncher\"\nTerminal=false\n");
  // The created configuration folder is readable, writable and searchable by its owner only.
  EXPECT_EQ((std::filesystem::status(config).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_all);
  EXPECT_TRUE(IsAutostartEntryEnabled(launcher.c_str()));
  // Paths are compared after normalising, so a doubled or trailing slash still matches.
  EXPECT_TRUE(IsAutostartEntryEnabled("/opt//kro system/kroLauncher/"))
      << "compared after normalising";
  EXPECT_FALSE(IsAutostartEntryEnabled("/opt/KRO system/kroLauncher"))
      << "file names are case-sensitive";
  EXPECT_FALSE(IsAutostartEntryEnabled("/opt/other/kroLauncher"));
  EXPECT_FALSE(IsAutostartEntryEnabled(nullptr));

  // Rewriting replaces the entry and leaves no temporary file behind.
  ASSERT_EQ(SetAutostartEntry(true, "/opt/new/kroLauncher"), KRO_OK);
  EXPECT_TRUE(IsAutostartEntryEnabled("/opt/new/kroLauncher"));
  EXPECT_FALSE(IsAutostartEntryEnabled(launcher.c_str()));
  size_t files = 0;
  // A single file shows that rewriting leaves no temporary file next to the entry.
  for (const auto& item : std::filesystem::directory_iterator(config + "/autostart")) {
    (void)item;
    ++files;
  }
  EXPECT_EQ(files, 1u);

  // Disabling takes no launcher and deletes the file; repeating it on an absent file still
  // succeeds.
  EXPECT_EQ(SetAutostartEntry(false, nullptr), KRO_OK);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(IsAutostartEntryEnabled("/opt/new/kroLauncher"));
  EXPECT_EQ(SetAutostartEntry(false, nullptr), KRO_OK) << "an absent entry is no failure";
}

TEST_F(AutostartEntryTest, EntriesThatDoNotCount) {
  struct Case {
    const char* name;
    std::string text;
    bool enabled;
  };
  const std::string exec = "Exec=\"" + launcher + "\"\n";
  // Only an unhidden Desktop Entry whose Exec splits to exactly the launcher counts as enabled.
  const Case cases[] = {
      {"ours", "[Desktop Entry]\n" + exec, true},
      {"unquoted space splits the path",
       "[Desktop Entry]\nExec=/opt/kro\\ssystem/kroLauncher\n", false},
      {"hidden", "[Desktop Entry]\n" + exec + "Hidden=true\n", false},
      {"hidden false", "[Desktop Entry]\n" + exec + "Hidden=false\n", true},
      {"with arguments", "[Desktop Entry]\nExec=\"" + launcher + "\" --x\n", false},
      {"field code", "[Desktop Entry]\nExec=\"" + launcher + "\" %u\n", false},
      {"other group", "[Other]\n" + exec, false},
      {"no Exec", "[Desktop Entry]\nName=Korvalis\n", false},
      {"open quote", "[Desktop Entry]\nExec=\"" + launcher + "\n", false},
      {"empty file", "", false},
  };
  for (const auto& c : cases) {
    WriteEntry(c.text);
    EXPECT_EQ(IsAutostartEntryEnabled(launcher.c_str()), c.enabled) << c.name;
  }
}

TEST_F(AutostartEntryTest, FailuresToWrite) {
  // The configuration folder is a file: nothing can be written below it.
  dir.Write("config", "not a folder");
  EXPECT_FALSE(CanSetAutostartEntry());
  // The folder cannot be created and the test expects KRO_E_DECODE, while an unquotable path or a
  // null launcher gives KRO_E_FAILED.
  EXPECT_EQ(SetAutostartEntry(true, launcher.c_str()), KRO_E_DECODE);
  EXPECT_EQ(SetAutostartEntry(true, "/opt/bad\npath"), KRO_E_FAILED);
  EXPECT_EQ(SetAutostartEntry(true, nullptr), KRO_E_FAILED);
  EXPECT_FALSE(IsAutostartEntryEnabled(launcher.c_str()));
}

}  // namespace
