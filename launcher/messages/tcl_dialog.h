// The message dialog in Tcl/Tk: one fresh interpreter per dialog, initialised
// without any library script.
#pragma once

#include <cstdint>

#include "kernel/runtime/kro_status.h"

struct DialogRequest {
  const char* caption;
  const char* commonText;
  const char* detailText;   // may be NULL
  const char* hintText;     // may be NULL
  const char* okLabel;      // NULL: "OK"
  const char* cancelLabel;  // NULL: no Cancel button
  // 1 for the first button, 2 for the second, 0 when the window was closed
  // otherwise.
  int32_t buttonResult;
};

// Creates the interpreter and initialises Tcl and Tk (needs a display).
// KRO_OK when one exists already; KRO_E_UNAVAILABLE when it cannot be made.
kroStatus InitDialogInterpreter();
// Shows the dialog on the interpreter and waits for the user's choice. The
// texts reach Tcl as values, never as script. KRO_E_UNAVAILABLE without an
// interpreter or when a script fails; else KRO_OK with `buttonResult` set.
kroStatus ShowTclDialog(DialogRequest* request);
// Deletes the interpreter; KRO_OK.
kroStatus ReleaseDialogInterpreter();
// Init, show and release: the status of the show, or of a failed init.
kroStatus RunTclDialog(DialogRequest* request);
