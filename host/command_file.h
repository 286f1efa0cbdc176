// The one file reader of kro-host's commands: a named file or, for "-",
// standard input, read whole. A file that cannot be opened or read is
// reported as "kro-host: FILE: <reason>" on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "host/module_length.h"
#include "host/pem_layout.h"

namespace krohost {

struct InputLayout;

// No limit on a file's size.
inline constexpr uint64_t kAnySize = std::numeric_limits<uint64_t>::max();

// Reads `path` ("-": standard input) in order, piece by piece, handing each
// piece to `take`; `sized` first gets the size of a regular file (a pipe has
// none). False, with the reason on standard error, when it cannot be read or
// holds more than `limit` bytes: a regular file is refused before it is
// read, a pipe as soon as it passes the limit.
bool ReadCommandFileInPieces(const std::string& path, uint64_t limit,
                             const std::function<void(const char*, size_t)>& take,
                             const std::function<void(uint64_t)>& sized = {});

// The whole of `path` ("-": standard input) into `out`, read into a buffer
// of the file's size; false, with the reason from errno on standard error,
// when it cannot be read or holds more than `limit` bytes.
bool ReadCommandFile(const std::string& path, std::string* out, uint64_t limit = kAnySize);

// PEM labels (RFC 7468) of a private key.
inline constexpr std::string_view kPrivateKeyPem[] = {"PRIVATE KEY", "EC PRIVATE KEY"};

// The file as the decoder modules take it: CertificateInput of its bytes,
// PEM from the first block labelled with one of `labels` ("CERTIFICATE",
// "X509 CRL", ...; empty: the first block). A file larger than
// kModuleInputLimit is refused before it is read. The bytes are read into
// one buffer of the file's size and the block picked in it; `layout` as
// CertificateInput takes it.
bool ReadInputFile(const std::string& path, std::span<const std::string_view> labels,
                   std::string* out, InputLayout* layout = nullptr);

}  // namespace krohost
