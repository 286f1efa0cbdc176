// A file's octets as the decoder modules take them, through one reader for
// every door: DER, PEM, and Base64 text of either. What a door reads past
// is told in an InputLayout, so that a question is answered only from a
// file that every reader reads alike.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/base64_grammar.h"
#include "host/pem_layout.h"

namespace krohost {

// How a file was read, and what it holds besides the part handed over.
struct InputLayout {
  // The file is Base64 text (no PEM marker lines), decoded here.
  bool base64 = false;
  // Of Base64 text, its first fault against the grammar
  // (Base64Grammar::Mode::kText).
  Base64Fault base64Fault;
  // Of PEM, as read or as the file's Base64 decodes to (pem.pem): the layout
  // around its block.
  PemLayout pem;
};

// The file's octets as the decoder modules take them:
// - DER passes as it is: a SEQUENCE that ends the file or is followed by
//   padding alone is DER even when its first line holds "-----BEGIN";
// - PEM is handed on as text from the first block whose label (RFC 7468) is
//   one of `labels` to that block's END line, so a key before a certificate
//   does not hide it; without such a block, from the first block on. Text
//   lines before a PEM header ("Bag Attributes", mail headers) are cut off,
//   since the module's loader sees PEM only when its first line holds the
//   header. One UTF-8 byte order mark before PEM is dropped;
// - Base64 text (without PEM lines) is decoded, and what it decodes to is
//   read again as DER or PEM, never as Base64 again: Base64 of PEM is read
//   as that PEM would be;
// - anything else passes as it is.
// The bytes are cut or decoded in their own buffer, never copied whole: a
// block picked from a large bundle keeps a buffer of its own size.
// `layout`, when given, tells what the file holds besides the part kept, of
// PEM over the whole of its text.
std::string CertificateInput(std::string fileBytes, std::span<const std::string_view> labels = {},
                             InputLayout* layout = nullptr);

}  // namespace krohost
