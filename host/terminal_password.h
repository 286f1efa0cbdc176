// A password typed on the terminal: the prompt and the typing go to the
// controlling terminal (/dev/tty) with echo off, never to standard output.
#pragma once

#include <string>

namespace krohost {

// Shows `prompt` on the terminal and reads one line with echo off; the
// terminal's settings are restored afterwards, also when a signal ends the
// program while it waits. False, with the reason on standard error, when
// there is no terminal or it cannot be read.
bool ReadTerminalPassword(const std::string& prompt, std::string* out);

}  // namespace krohost
