// Standard Base64 to octets in one pass, without a filter chain. The one
// decoder the system's Base64 readers share.
//
// Every character outside the alphabet ("=" wherever it stands, blanks, line
// breaks, anything else) is skipped. Four characters give three octets; a
// final group of two or three characters gives its one or two whole octets,
// and a lone final character gives none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Krnl {

// Decodes a text handed over in pieces (the lines of a PEM body, say): the
// characters of one piece may complete a group begun in the one before.
class Base64Decoder {
 public:
  // At most this many octets come from `characters` more characters, the
  // final ones from Finish included.
  static size_t MaxOctets(size_t characters) { return characters / 4 * 3 + 3; }

  // Decodes `piece` to `at` and returns the end of what it wrote. `at` may
  // point into `piece` itself as long as it does not lie after the piece's
  // unread characters: every octet written comes from characters already
  // read, so the output never overtakes the input.
  char* Feed(std::string_view piece, char* at);

  // Writes the octets of an unfinished final group and returns the end.
  char* Finish(char* at);

 private:
  uint32_t group_ = 0;  // the sextets of the unfinished group
  int held_ = 0;        // how many (0 to 3)
};

// Appends the octets of `text` to `out`, which grows once.
void AppendBase64Decoded(std::string_view text, std::string& out);

// Replaces Base64 `text` with its octets, over its own buffer.
void DecodeBase64InPlace(std::string& text);

}  // namespace Krnl
