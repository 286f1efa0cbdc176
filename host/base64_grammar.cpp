/*
 * Checks Base64 text one line at a time and keeps the first fault it finds. Line sorts each line:
 * a line of blanks alone is allowed, held or refused by the mode. A line of only Base64 characters
 * is counted whole, and a mixed line is walked octet by octet in Octets. Finish then checks the
 * size of the last group and the padding against the count. Base64TextFault splits a text at line
 * feeds and feeds it to a kText grammar.
 */
#include "host/base64_grammar.h"

#include "host/octet_class.h"

namespace krohost {

namespace {

using Kind = Base64Fault::Kind;

size_t LeadingBlanks(std::string_view line) {
  // Counts blanks from the start of the line and stops at the first octet that is not a blank.
  size_t n = 0;
  while (n < line.size() && octet_class::Of(line[n]) == octet_class::kBlank) ++n;
  return n;
}

}  // namespace

void Base64Grammar::Fault(Kind kind, unsigned char octet, size_t line) {
  fault_ = {kind, octet, line};
}

uint8_t Base64Grammar::Line(std::string_view line, size_t number) {
  const uint8_t classes = octet_class::OfLine(line);
  // Once a fault is recorded, later lines only report their classes, so Finish returns the first
  // fault.
  if (fault_.kind != Kind::kNone) return classes;
  const bool first = lines_++ == 0;
  if ((classes & ~octet_class::kBlank) == 0) {
    const Kind kind = line.empty() ? Kind::kEmptyLine : Kind::kBlankLine;
    // A kText line of blanks before any data is ignored. After data only the first such line is
    // held, so the fault names the earliest gap.
    if (mode_ == Mode::kPemBody) {
      if (!first) Fault(kind, 0, number);
    } else if (data_ && pendingBlank_.kind == Kind::kNone) {
      pendingBlank_ = {kind, 0, number};
    }
    return classes;
  }
  // A held blank line becomes the fault only when data follows it, so blank lines at the end pass.
  if (pendingBlank_.kind != Kind::kNone) {
    fault_ = pendingBlank_;
    return classes;
  }
  if (mode_ == Mode::kPemBody && !first && (classes & octet_class::kBlank) != 0 &&
      LeadingBlanks(line) >= kBlankPiece) {
    Fault(Kind::kLeadingBlanks, 0, number);
    return classes;
  }
  data_ = true;
  // A line of Base64 characters alone is counted at once, without walking its octets.
  if (classes == octet_class::kBase64) {
    // Base64 after padding: the padding stood inside the text.
    if (padding_ > 0) {
      Fault(Kind::kPadding, 0, paddingLine_);
    } else {
      characters_ += line.size();
      lastCharacterLine_ = number;
    }
    return classes;
  }
  Octets(line, number);
  return classes;
}

void Base64Grammar::Octets(std::string_view line, size_t number) {
  for (const char c : line) {
    const uint8_t kind = octet_class::Of(c);
    if (kind == octet_class::kBase64) {
      if (padding_ > 0) return Fault(Kind::kPadding, 0, paddingLine_);
      ++characters_;
      lastCharacterLine_ = number;
    } else if (kind == octet_class::kPad) {
      // paddingLine_ keeps the line of the first "=", which is the line any padding fault names.
      if (padding_++ == 0) paddingLine_ = number;
    } else if ((kind & (octet_class::kBlank | octet_class::kNoText)) == 0) {
      return Fault(Kind::kOctet, static_cast<unsigned char>(c), number);
    }
  }
}

Base64Fault Base64Grammar::Finish() {
  if (fault_.kind != Kind::kNone) return fault_;
  // Worked cases: 6 characters leave 2 and need 2 "=", 7 leave 3 and need 1, 8 leave 0 so any "="
  // is a fault, and 5 leave a lone character.
  const uint64_t rest = characters_ % 4;
  if (rest == 1) {
    Fault(Kind::kLoneCharacter, 0, lastCharacterLine_);
  } else if (padding_ > 0 && padding_ != (rest == 0 ? 0 : 4 - rest)) {
    // Padding is the one or two characters that complete the last group.
    Fault(Kind::kPadding, 0, paddingLine_);
  }
  return fault_;
}

Base64Fault Base64TextFault(std::string_view text) {
  Base64Grammar grammar(Base64Grammar::Mode::kText);
  size_t number = 1;
  // A text ending in a line feed yields no extra empty line, because `at` then equals the size. An
  // empty text reads no lines and has no fault.
  for (size_t at = 0; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    grammar.Line(text.substr(at, end - at), number);
    at = end + 1;
  }
  return grammar.Finish();
}

}  // namespace krohost
