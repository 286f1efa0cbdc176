// The few parts of the desktop entry format that the autostart entry needs:
// the "Desktop Entry" group, string escapes and the quoting of Exec.
#pragma once

#include <string>
#include <vector>

// The Exec value that runs `program` with no arguments: the path in double
// quotes, with ", `, $ and \ escaped by a backslash and % doubled, then the
// string escape of every backslash. False for an empty path or one holding a
// control character, which an Exec line cannot carry.
bool QuoteExecValue(const std::string& program, std::string* value);

// The arguments of a stored Exec value: string escapes undone, then split at
// blanks outside double quotes, quotes removed, "%%" made "%". False for an
// unterminated quote or a field code (% and another character).
bool SplitExecValue(const std::string& value, std::vector<std::string>* arguments);

// The value of the first `key` of the "Desktop Entry" group, blanks around
// the "=" dropped, escapes left as they are. False when there is none.
bool FindDesktopEntryValue(const std::string& text, const std::string& key, std::string* value);
