// Path texts: splitting into directory and name, normalising for comparison.
// Both "/" and "\" count as separators.
#pragma once

#include <string>

#include "kernel/runtime/kro_status.h"

// At the later of the last "/" and the last "\": the text before it is the
// directory (empty when it is the first byte), the text after it the name
// (empty when it is the last). No separator: both stay empty.
void SplitPath(const std::string& path, std::string* directory, std::string* name);

// Both separators become "/", runs of them collapse, and no separator stays at
// either end: "\\srv\share\" gives "srv/share". For comparing paths only: the
// result is no path to open (a leading "/" is gone).
// KRO_E_INVALID_ARG for NULL, else KRO_OK.
kroStatus NormalizePath(const char* path, std::string* out);
