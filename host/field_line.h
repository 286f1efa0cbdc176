// A line of a command's --fields answers on standard output: its head (the
// field's name as the command lays it out), then the value, or in place of
// the value the status of a query that failed, "(KRO_E_...)". Values are
// written as they are made: the largest (a list's tbsDer, the hex of nearly
// the whole list) is never held a second time to be shown.
#pragma once

#include <initializer_list>
#include <string_view>

#include "kernel/runtime/kro_status.h"

namespace krohost {

// Writes `head`; of a failed query the status and the line's end too, and
// false: the line is done.
bool FieldLineStart(std::string_view head, kroStatus status);

// A text from the input, shown through VisibleText.
void TextFieldLine(std::string_view head, kroStatus status, std::string_view text);

// Octets as hex.
void HexFieldLine(std::string_view head, kroStatus status, std::string_view octets);

// A text, then each octet string as hex after a blank ("OID HEX").
void TextAndHexFieldLine(std::string_view head, kroStatus status, std::string_view text,
                         std::initializer_list<std::string_view> octets);

}  // namespace krohost
