// Start-up messages without a display: the console box.
#include "launcher/messages/startup_messages.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "launcher/messages/console_box.h"
#include "launcher/messages/message_table.h"
#include "tests/launcher/messages/box_lines.h"

namespace {

// Clears both display variables so messages take the console path, and the two locale variables so
// that LANG alone decides the language in each test.
class NoDisplay : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }
};

// The expected box takes the German caption, general text 200, message 1013 as the detail and hint
// 300. Its texts are read after selecting German explicitly.
TEST_F(NoDisplay, SecondInstanceMessageInGerman) {
  setenv("LANG", "de_DE.UTF-8", 1);
  testing::internal::CaptureStdout();
  ShowStartupError(KRO_MSG_ALREADY_RUNNING, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  SelectMessageLanguageFor("de_DE.UTF-8");
  EXPECT_EQ(out, BuildConsoleBox("Korvalis - Fehler", GetMessageText(200), GetMessageText(1013),
                                 GetMessageText(300)));
}

TEST_F(NoDisplay, SecondInstanceMessageInEnglish) {
  setenv("LANG", "en_US.UTF-8", 1);
  testing::internal::CaptureStdout();
  ShowStartupError(KRO_MSG_ALREADY_RUNNING, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Korvalis - Error"), std::string::npos);
  EXPECT_NE(out.find("The Korvalis is already active."), std::string::npos);
}

// The extra text is joined to message 1001 after an empty paragraph and wrapped with it as the
// detail, and every line stays 79 code points wide.
TEST_F(NoDisplay, ExtraTextFollowsAfterAnEmptyLineInsideTheBorders) {
  setenv("LANG", "de_DE.UTF-8", 1);
  testing::internal::CaptureStdout();
  ShowStartupError(KRO_MSG_CONFIG_MISSING, "/opt/korvalis/bootAC.cfg");
  std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines = SplitLines(out);
  for (const std::string& line : lines) EXPECT_EQ(CodePoints(line), 79u) << line;
  std::string detail;
  FormatBoxLines(std::string(GetMessageText(1001)) + "\n\n/opt/korvalis/bootAC.cfg", &detail,
                 false);
  EXPECT_NE(out.find(detail), std::string::npos) << out;
}

// An ID that is not a start-up message prints nothing, even when extra text is given.
TEST_F(NoDisplay, UnknownIdShowsNothing) {
  testing::internal::CaptureStdout();
  ShowStartupError(4711, "extra");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A null text prints nothing, so only the first box is in the capture.
TEST_F(NoDisplay, ErrorBoxOneTextNoHint) {
  testing::internal::CaptureStdout();
  ShowErrorBox("Unable to create an instance of the Java Virtual Machine.");
  ShowErrorBox(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            BuildConsoleBox("Korvalis - Error",
                            "Unable to create an instance of the Java Virtual Machine.", nullptr,
                            nullptr));
}

// On the console nothing can be chosen. Without a Cancel label the result is KRO_OK, with one it
// is KRO_E_CANCELLED, and a missing caption or text is rejected without printing anything.
TEST_F(NoDisplay, ResultsOnTheConsole) {
  struct Case {
    const char* name;
    const char* caption;
    const char* text;
    const char* cancel;
    kroStatus expected;
    bool shown;
  } cases[] = {
      {"no Cancel label", "C", "T", nullptr, KRO_OK, true},
      {"with a Cancel label", "C", "T", "Abbrechen", KRO_E_CANCELLED, true},
      {"no caption", nullptr, "T", nullptr, KRO_E_INVALID_ARG, false},
      {"no text", "C", nullptr, nullptr, KRO_E_INVALID_ARG, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ShowMessageBox(c.caption, c.text, nullptr, c.cancel), c.expected);
    EXPECT_EQ(!testing::internal::GetCapturedStdout().empty(), c.shown);
  }
  testing::internal::CaptureStdout();
  // ShowErrorDialog needs both a detail and a hint. When both are given along with a Cancel label,
  // it reports KRO_E_CANCELLED just as ShowMessageBox does.
  EXPECT_EQ(ShowErrorDialog("C", "G", nullptr, "H", nullptr, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(ShowErrorDialog("C", "G", "D", nullptr, nullptr, nullptr), KRO_E_INVALID_ARG);
  EXPECT_EQ(ShowErrorDialog("C", "G", "D", "H", nullptr, "Cancel"), KRO_E_CANCELLED);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// A set DISPLAY counts as an interactive station, but when Tk cannot connect to it the box still
// goes to the console and gives the console result.
TEST_F(NoDisplay, ADisplayTkCannotOpenFallsBackToTheConsole) {
  setenv("DISPLAY", ":4095", 1);  // nothing listens there
  EXPECT_TRUE(IsInteractiveWindowStation());
  testing::internal::CaptureStdout();
  EXPECT_EQ(ShowMessageBox("Korvalis - Error", "Text.", nullptr, nullptr), KRO_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            BuildConsoleBox("Korvalis - Error", "Text.", nullptr, nullptr));
}

}  // namespace
