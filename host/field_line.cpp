/*
 * Writes one --fields line to stdout: the head, then either the value or the failed query's status
 * in parentheses, and a newline. Each value writer begins with FieldLineStart and stops when it
 * reports a failure.
 */
#include "host/field_line.h"

#include <cstdio>

#include "host/cert_reader.h"
#include "host/hex_output.h"
#include "host/visible_text.h"

namespace krohost {

bool FieldLineStart(std::string_view head, kroStatus status) {
  std::fwrite(head.data(), 1, head.size(), stdout);
  if (status == KRO_OK) return true;
  // The status name takes the value's place and the line is ended here, so callers write nothing
  // more.
  std::printf("(%s)\n", StatusName(status).c_str());
  return false;
}

void TextFieldLine(std::string_view head, kroStatus status, std::string_view text) {
  // A text line is the text-and-hex form with no octet strings.
  TextAndHexFieldLine(head, status, text, {});
}

void HexFieldLine(std::string_view head, kroStatus status, std::string_view octets) {
  if (!FieldLineStart(head, status)) return;
  WriteHexText(octets, stdout);
  std::putchar('\n');
}

void TextAndHexFieldLine(std::string_view head, kroStatus status, std::string_view text,
                         std::initializer_list<std::string_view> octets) {
  if (!FieldLineStart(head, status)) return;
  WriteVisibleText(text, stdout);
  for (const std::string_view part : octets) {
    std::putchar(' ');
    WriteHexText(part, stdout);
  }
  std::putchar('\n');
}

}  // namespace krohost
