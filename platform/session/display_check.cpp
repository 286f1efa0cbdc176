/*
 * Reports a display server as named when DISPLAY or WAYLAND_DISPLAY holds a non-empty value.
 */
#include "platform/session/display_check.h"

#include <cstdlib>

namespace {

bool IsSetAndNotEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool HasDisplayEnvironment() {
  return IsSetAndNotEmpty("DISPLAY") || IsSetAndNotEmpty("WAYLAND_DISPLAY");
}
