// Whether the process may open windows: a display server is named in the
// environment (DISPLAY for X11, WAYLAND_DISPLAY for Wayland). Whether the
// toolkit then starts on it is the caller's second test.
#pragma once

bool HasDisplayEnvironment();
