// The one file reader of kro-host's commands: a named file or, for "-",
// standard input, read whole. A file that cannot be opened or read is
// reported as "kro-host: FILE: <reason>" on standard error.
#pragma once

#include <string>

namespace krohost {

// The whole of `path` ("-": standard input) into `out`; false, with the
// reason from errno on standard error, when it cannot be read.
bool ReadCommandFile(const std::string& path, std::string* out);

// The file as the decoder modules take it (CertificateInput of its bytes).
bool ReadInputFile(const std::string& path, std::string* out);

}  // namespace krohost
