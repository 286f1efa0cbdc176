// Start-up errors of the configuration program, shown in the message dialog
// or, without a display (or when Tcl/Tk cannot start), as a text box on
// standard output.
#pragma once

#include <cstdint>

#include "kernel/runtime/kro_status.h"

// A display server is named in the environment; whether Tk starts on it is
// the dialog's own test.
bool IsInteractiveWindowStation();

// Shows start-up message `id` as detail (with `extra` after an empty line
// when given) under the general text and the support hint, captioned
// "Korvalis - " + the caption word, in the user's language. An id without
// text shows nothing.
void ShowStartupError(int32_t id, const char* extra);

// An English error of the Java VM thread, captioned "Korvalis - Error". NULL
// shows nothing.
void ShowErrorBox(const char* text);

// One text in the dialog. KRO_E_INVALID_ARG for a NULL caption or text.
// Dialog shown: KRO_OK for the first button; for a close or the second
// button KRO_E_CANCELLED when a Cancel label was given, else KRO_OK. Shown on
// the console: KRO_E_CANCELLED when a Cancel label was given, else KRO_OK.
kroStatus ShowMessageBox(const char* caption, const char* text, const char* okLabel,
                         const char* cancelLabel);

// General text, detail and hint in the dialog; the first four must not be
// NULL (KRO_E_INVALID_ARG). Results as ShowMessageBox.
kroStatus ShowErrorDialog(const char* caption, const char* general, const char* detail,
                          const char* hint, const char* okLabel, const char* cancelLabel);
