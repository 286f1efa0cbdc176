// The Tcl scripts of the message dialog, carried by the program so no Tcl or
// Tk library script is read from disk.
#pragma once

// Makes tclInit and tkInit empty, so Tcl_Init and Tk_Init look for no
// library scripts.
extern const char* const InitScript;
// The dialog's variables (namespace "a"), their setters and getters, and the
// two message pictures; ends with the defaults (OK label "OK", error picture).
extern const char* const ProcedureScript;
// Builds and shows the window from the variables and waits until a button,
// a key or the close box has set a::btnReturn.
extern const char* const WindowScript;
// The window icon: base64 GIF, 48 x 48.
extern const char* const DialogIconPicture;
