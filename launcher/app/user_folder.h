// The per-user folder ".korvalis" in the profile folder: it holds the
// settings databases, whose encrypted items any reader of the files could
// decrypt, and the single-instance lock, so it is private to the user.
#pragma once

#include <string>

#include "kernel/runtime/kro_status.h"

inline constexpr const char* KRO_USER_FOLDER_NAME = ".korvalis";

// Makes `folder` (the profile folder + "/.korvalis") exist as a directory
// with no permission for group or others: created 0700 when absent, an
// existing one tightened. KRO_E_NO_VALUE without a profile folder;
// KRO_E_DECODE when it exists but is not a directory; the failure of the
// creation or of the mode change (KRO_E_ACCESS_DENIED, ...).
kroStatus EnsureUserFolder(std::string* folder);
