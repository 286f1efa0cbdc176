// UTF-8 <-> UTF-16 for the callers that need UTF-16 (JNI strings, for
// example). Paths go to the system as UTF-8 and never pass through here.
#pragma once

#include <string>
#include <vector>

// The NUL-terminated UTF-16 form of a NUL-terminated UTF-8 text. Malformed
// sequences do not fail the conversion: each maximal ill-formed part becomes
// U+FFFD, as the system converters do. False only for NULL arguments.
bool Utf8ToWide(const char* text, std::vector<char16_t>* out);

// The UTF-8 form of a NUL-terminated UTF-16 text; an unpaired surrogate
// becomes U+FFFD. False only for NULL arguments.
bool WideToUtf8(const char16_t* text, std::string* out);
