#include "host/visible_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "kernel/core/hex_text.h"
#include "kernel/core/utf8_decode.h"

namespace krohost {

namespace {

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Characters that reorder or break what a terminal shows after them: the
// bidirectional marks, embeddings, overrides and isolates, and the line and
// paragraph separators.
bool Reorders(uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

// Sixteen octets, compared lane by lane (SSE2 on x86-64, the like elsewhere).
using Block = unsigned char __attribute__((vector_size(16)));

Block BlockAt(const char* at) {
  Block block;
  std::memcpy(&block, at, sizeof(block));
  return block;
}

// FF in each lane whose octet is not plain, 00 in the others. Plain octets
// are shown as they are without a closer look: printable ASCII but the
// backslash.
Block NonPlainLanes(Block block) {
  return reinterpret_cast<Block>((block < 0x20) | (block > 0x7E) | (block == '\\'));
}

// The index of the first lane that is not 00; 16 when none is.
size_t FirstSetLane(Block lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof(halves));
  if constexpr (std::endian::native == std::endian::little) {
    if (halves[0] != 0) return static_cast<size_t>(std::countr_zero(halves[0])) / 8;
    if (halves[1] != 0) return 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
  } else {
    if (halves[0] != 0) return static_cast<size_t>(std::countl_zero(halves[0])) / 8;
    if (halves[1] != 0) return 8 + static_cast<size_t>(std::countl_zero(halves[1])) / 8;
  }
  return 16;
}

bool AnySetLane(Block lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof(halves));
  return (halves[0] | halves[1]) != 0;
}

// The length of the run of plain octets at the start of `octets[0, size)`:
// 64 octets at a time while all are plain, then 16 at a time; the last fewer
// than 16 in a block padded with 00, which is not plain.
size_t PlainRun(const char* octets, size_t size) {
  size_t i = 0;
  while (size - i >= 64 &&
         !AnySetLane(NonPlainLanes(BlockAt(octets + i)) | NonPlainLanes(BlockAt(octets + i + 16)) |
                     NonPlainLanes(BlockAt(octets + i + 32)) |
                     NonPlainLanes(BlockAt(octets + i + 48)))) {
    i += 64;
  }
  for (; size - i >= 16; i += 16) {
    const size_t first = FirstSetLane(NonPlainLanes(BlockAt(octets + i)));
    if (first < 16) return i + first;
  }
  char last[16] = {};
  if (size > i) std::memcpy(last, octets + i, size - i);
  return i + FirstSetLane(NonPlainLanes(BlockAt(last)));
}

// Writes \xHH of each of the `count` octets at `octets` to `at` (4 * count
// characters).
void WriteEscapes(const char* octets, size_t count, char* at) {
  for (size_t i = 0; i < count; ++i) {
    at[4 * i] = '\\';
    at[4 * i + 1] = 'x';
    Krnl::WriteHex(reinterpret_cast<const uint8_t*>(octets + i), 1, at + 4 * i + 2);
  }
}

// Hands VisibleText(bytes) to `emit` in pieces: each run of text that stays
// as it is, whole, and each escape. Only an octet outside 20-7E or a
// backslash is looked at on its own; a character of more octets that stays
// joins the run around it.
template <class Emit>
void EmitVisibleText(std::string_view bytes, Emit&& emit) {
  const auto flush = [&](size_t from, size_t to) {
    if (to > from) emit(bytes.substr(from, to - from));
  };
  size_t start = 0;  // the first octet not handed out yet
  size_t pos = 0;
  while (true) {
    pos += PlainRun(bytes.data() + pos, bytes.size() - pos);
    if (pos == bytes.size()) break;
    const auto octet = static_cast<unsigned char>(bytes[pos]);
    if (octet == '\\') {
      // Doubled, so that the four characters \x0D are not read as one CR.
      flush(start, pos);
      emit(std::string_view("\\\\"));
      start = ++pos;
      continue;
    }
    size_t escaped = 1;  // a C0 control, DEL, or an octet that is no UTF-8
    if (octet >= 0x80) {
      uint32_t cp = 0;
      const size_t taken = Krnl::DecodeUtf8At(bytes, pos, cp);
      if (taken != 0 && !IsControl(cp) && !Reorders(cp)) {
        pos += taken;
        continue;
      }
      if (taken != 0) escaped = taken;
    }
    flush(start, pos);
    char escapes[16];
    WriteEscapes(bytes.data() + pos, escaped, escapes);
    emit(std::string_view(escapes, 4 * escaped));
    pos += escaped;
    start = pos;
  }
  flush(start, pos);
}

// The octets a bash word needs no quotes for.
constexpr std::array<bool, 256> kShellPlain = [] {
  std::array<bool, 256> plain{};
  for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                       "0123456789_./+,:@%=-")) {
    plain[static_cast<unsigned char>(c)] = true;
  }
  return plain;
}();

// Appends `piece` to `out` with every `special` written as `replacement`.
void AppendReplacing(std::string_view piece, char special, std::string_view replacement,
                     std::string* out) {
  for (size_t at; (at = piece.find(special)) != std::string_view::npos;
       piece.remove_prefix(at + 1)) {
    out->append(piece.substr(0, at));
    out->append(replacement);
  }
  out->append(piece);
}

}  // namespace

std::string VisibleText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  EmitVisibleText(bytes, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

void WriteVisibleText(std::string_view bytes, std::FILE* stream) {
  EmitVisibleText(bytes, [stream](std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), stream);
  });
}

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  EmitVisibleText(text, [&out](std::string_view piece) {
    AppendReplacing(piece, '"', "\\\"", &out);
  });
  out.push_back('"');
  return out;
}

std::string QuotedOctets(std::string_view octets) {
  std::string out = "\"";
  for (const char c : octets) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c >= 0x20 && c <= 0x7E) {
      out.push_back(c);
    } else {
      char escape[4];
      WriteEscapes(&c, 1, escape);
      out.append(escape, sizeof(escape));
    }
  }
  return out + "\"";
}

std::string ShownFileName(std::string_view path) {
  return path == "-" ? std::string("standard input") : VisibleText(path);
}

std::string ShellWord(std::string_view path) {
  // A name that begins with "-" would be read as an option.
  const std::string name = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
  bool plain = !name.empty();
  for (const char c : name) plain = plain && kShellPlain[static_cast<unsigned char>(c)];
  if (plain) return name;
  const std::string shown = VisibleText(name);
  const bool escaped = shown != name;
  std::string word = escaped ? "$'" : "'";
  AppendReplacing(shown, '\'', escaped ? "\\'" : "'\\''", &word);
  return word + "'";
}

}  // namespace krohost
