/*
 * Checks that HasDisplayEnvironment is true when DISPLAY or WAYLAND_DISPLAY holds a non-empty
 * value and false when both are unset or empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/session/display_check.h"

namespace {

TEST(DisplayCheckTest, Table) {
  struct Case {
    const char* display;  // NULL: unset
    const char* wayland;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, false}, {"", "", false},          {":0", nullptr, true},
      {nullptr, "wayland-0", true}, {"", "wayland-0", true}, {":99", "", true},
  };
  for (const auto& c : cases) {
    // The last case's values stay in the environment after the test.
    if (c.display != nullptr) ::setenv("DISPLAY", c.display, 1); else ::unsetenv("DISPLAY");
    if (c.wayland != nullptr) ::setenv("WAYLAND_DISPLAY", c.wayland, 1);
    else ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(HasDisplayEnvironment(), c.expected)
        << (c.display ? c.display : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)");
  }
}

}  // namespace
