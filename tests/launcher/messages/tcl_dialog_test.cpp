// The Tk message dialog under an Xvfb server of the test's own. Keys are
// sent with xdotool once the window is shown (Xvfb has no window manager, so
// the window is given the focus explicitly).
#include "launcher/messages/tcl_dialog.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "launcher/messages/startup_messages.h"
#include "tests/launcher/messages/xvfb_display.h"

namespace {

// This is also the window title that KeyPresser searches for, anchored at both ends so that only
// the dialog matches.
const char kCaption[] = "Korvalis - Error";

// Waits (at most 20 s) for the dialog, optionally takes a screenshot, gives
// the window the focus and types `keys`; "close" asks the window to close
// as a window manager would.
class KeyPresser {
 public:
  // The script runs on a worker thread because the dialog blocks the test thread in the meantime.
  // It first waits for a visible window named exactly like the caption. It then either passes the
  // first matching window ID to the close probe, or focuses the window and types the keys 30 ms
  // apart.
  explicit KeyPresser(const std::string& keys, const std::string& screenshot = "") {
    const std::string search =
        "timeout 20 xdotool search --sync --onlyvisible --name '^" + std::string(kCaption) + "$'";
    std::string script = search + " >/dev/null";
    if (!screenshot.empty()) script += " && xwd -root -silent -out '" + screenshot + "'";
    if (keys == "close") {
      script += " && '" KRO_WM_DELETE_PROBE "' \"$(" + search + " | head -n 1)\"";
    } else {
      script += " && " + search + " windowfocus --sync && xdotool key --delay 30 " + keys;
    }
    // status_ is written on the worker and read by Join only after the join.
    worker_ = std::thread([this, script] { status_ = RunOnDisplay(script); });
  }
  // The status of the xdotool run (0 when the keys were sent).
  int Join() {
    // The joinable check lets a test call Join and the destructor call it again.
    if (worker_.joinable()) worker_.join();
    return status_;
  }
  // Joining here keeps a joinable std::thread from being destroyed, which would end the program.
  ~KeyPresser() { Join(); }

 private:
  std::thread worker_;
  // Stays -1 until the script has finished; RunOnDisplay also returns -1 when the shell did not
  // exit normally.
  int status_ = -1;
};

class DialogTest : public testing::Test {
 protected:
  // One Xvfb server serves the whole suite: it is started before the first test and stopped after
  // the last.
  static void SetUpTestSuite() { display_ = new XvfbDisplay(); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    // Tests are skipped rather than failed when no server came up.
    if (!display_->Running()) GTEST_SKIP() << "Xvfb could not be started";
    setenv("DISPLAY", display_->Name().c_str(), 1);
  }

  static XvfbDisplay* display_;
};
XvfbDisplay* DialogTest::display_ = nullptr;

// buttonResult is 1 for the first button, 2 for Cancel and 0 when the window is closed. Escape
// picks Cancel when there is one, and otherwise the focused first button.
TEST_F(DialogTest, KeysChooseTheButtons) {
  struct Case {
    const char* name;
    const char* keys;
    const char* cancelLabel;
    int32_t buttonResult;
  } cases[] = {
      {"Return chooses the focused first button", "Return", nullptr, 1},
      {"space chooses the focused first button", "space", nullptr, 1},
      {"Escape without Cancel chooses the focused button", "Escape", nullptr, 1},
      {"Escape with Cancel chooses Cancel", "Escape", "Cancel", 2},
      {"Tab moves the focus to Cancel", "Tab Return", "Cancel", 2},
      {"Tab twice comes back to OK", "Tab Tab space", "Cancel", 1},
      {"Alt with the underlined letter", "alt+c", "Cancel", 2},
      {"Alt with the upper-case letter", "alt+shift+o", "Cancel", 1},
      {"closed through the window manager", "close", "Cancel", 0},
      {"closed without a Cancel button", "close", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // buttonResult starts at -1, so if the dialog left it unchanged every case would fail.
    DialogRequest request{kCaption, "The Korvalis configuration could not be started.",
                          nullptr, nullptr, nullptr, c.cancelLabel, -1};
    KeyPresser presser(c.keys);
    EXPECT_EQ(RunTclDialog(&request), KRO_OK);
    EXPECT_EQ(presser.Join(), 0);
    EXPECT_EQ(request.buttonResult, c.buttonResult);
  }
}

TEST_F(DialogTest, ErrorDialogWithHintIsShownAndCapturedOnce) {
  // The file is removed first, so a non-zero size shows this run wrote it. The screenshot is taken
  // once the window is visible and before Return closes it.
  std::string screenshot = std::string(KRO_TEST_ARTEFACTS) + "/message_dialog.xwd";
  std::filesystem::remove(screenshot);
  KeyPresser presser("Return", screenshot);
  EXPECT_EQ(ShowErrorDialog(kCaption, "The Korvalis configuration could not be started.",
                            "The Korvalis is already active.",
                            "If this error occurs again, please consult the download- and "
                            "support-portal at https://support.korvalis.example/.",
                            nullptr, nullptr),
            KRO_OK);
  EXPECT_EQ(presser.Join(), 0);
  EXPECT_GT(std::filesystem::file_size(screenshot), 0u);
}

// Return on the first button, or Escape on a box with no labels, gives KRO_OK. Escape or closing
// the window when a second label is given gives KRO_E_CANCELLED.
TEST_F(DialogTest, MessageBoxResults) {
  {
    KeyPresser presser("Return");
    EXPECT_EQ(ShowMessageBox(kCaption, "Text.", "Yes", "No"), KRO_OK);
    EXPECT_EQ(presser.Join(), 0);
  }
  {
    KeyPresser presser("Escape");
    EXPECT_EQ(ShowMessageBox(kCaption, "Text.", "Yes", "No"), KRO_E_CANCELLED);
    EXPECT_EQ(presser.Join(), 0);
  }
  {
    KeyPresser presser("Escape");
    EXPECT_EQ(ShowMessageBox(kCaption, "Text.", nullptr, nullptr), KRO_OK);
    EXPECT_EQ(presser.Join(), 0);
  }
  {
    KeyPresser presser("close");
    EXPECT_EQ(ShowMessageBox(kCaption, "Text.", "Yes", "No"), KRO_E_CANCELLED);
    EXPECT_EQ(presser.Join(), 0);
  }
}

// The VM thread shows its errors on a thread of its own.
TEST_F(DialogTest, ShownFromAnotherThread) {
  kroStatus status = KRO_E_FAILED;
  KeyPresser presser("Return");
  // status is written by the thread and read only after that thread has been joined.
  std::thread([&status] { status = ShowMessageBox(kCaption, "Text.", nullptr, nullptr); }).join();
  EXPECT_EQ(presser.Join(), 0);
  EXPECT_EQ(status, KRO_OK);
}

// The texts and label contain Tcl command substitution, a variable reference, quotes, a backslash
// and an unbalanced brace; if any of them were evaluated, exec would create the marker file.
TEST_F(DialogTest, TextsAreShownNeverRun) {
  std::string marker = std::string(KRO_TEST_ARTEFACTS) + "/dialog_marker";
  std::filesystem::remove(marker);
  std::string text = "[exec touch " + marker + "] $env(HOME) \"quoted\" {open \\";
  std::string label = "[exec touch " + marker + "]";
  DialogRequest request{kCaption, text.c_str(), text.c_str(), text.c_str(), label.c_str(),
                        nullptr, 0};
  KeyPresser presser("Return");
  EXPECT_EQ(RunTclDialog(&request), KRO_OK);
  EXPECT_EQ(presser.Join(), 0);
  EXPECT_EQ(request.buttonResult, 1);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// Init and release may each be called twice in a row. Once the interpreter is released,
// ShowTclDialog reports KRO_E_UNAVAILABLE.
TEST_F(DialogTest, EveryDialogStartsFromAFreshInterpreter) {
  EXPECT_EQ(InitDialogInterpreter(), KRO_OK);
  EXPECT_EQ(InitDialogInterpreter(), KRO_OK);
  EXPECT_EQ(ReleaseDialogInterpreter(), KRO_OK);
  EXPECT_EQ(ReleaseDialogInterpreter(), KRO_OK);
  DialogRequest request{kCaption, "Text.", nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(ShowTclDialog(&request), KRO_E_UNAVAILABLE);
}

}  // namespace
