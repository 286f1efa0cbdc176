// Fuzz target of the text kro-host prints from an input: VisibleText (and
// WriteVisibleText, QuotedText and ShellWord through it) on arbitrary octets
// must show exactly what the character-by-character rule shows, and the hex
// written in pieces exactly what the hex made whole is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/hex_output.h"
#include "host/visible_text.h"
#include "kernel/asn1/text_codecs.h"
#include "tests/host/stream_capture.h"
#include "tests/host/visible_text_reference.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string expected = krohost::reference::VisibleText(in);
  Require(krohost::VisibleText(in) == expected);
  Require(krohost::CapturedOutput([in](std::FILE* s) { krohost::WriteVisibleText(in, s); }) ==
          expected);
  Require(krohost::QuotedText(in) == krohost::reference::QuotedText(in));
  Require(krohost::ShellWord(in) == krohost::reference::ShellWord(in));
  Require(krohost::CapturedOutput([in](std::FILE* s) { krohost::WriteHexText(in, s); }) ==
          Krnl::HexText(std::string(in)));
  return 0;
}
