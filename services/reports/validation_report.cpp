/*
 * Accumulates each validator message as XML in messages_, and keeps the first text of each error
 * code. Finish wraps both into the DocValidationResult report. Message texts are Base64 and are
 * written without escaping.
 */
#include "services/reports/validation_report.h"

#include "services/reports/xml_text.h"

namespace kroServices {

ValidationReportWriter::ValidationReportWriter() = default;

void ValidationReportWriter::AddMessage(const ValidatorMessage& m) {
  std::string& out = messages_;
  out += "\n<ValidatorMessage";
  // ids run 1, 2, 3 across all messages, whatever their code.
  AppendAttribute(out, "id", std::to_string(nextId_++), '"');
  AppendAttribute(out, "ErrorCode", std::to_string(m.errorCode), '"');
  AppendAttribute(out, "Count", std::to_string(m.count), '"');
  AppendAttribute(out, "ObjectNr", std::to_string(m.objectNr), '"');
  AppendAttribute(out, "PageNr", std::to_string(m.pageNr), '"');
  out += ">\n<Message>";
  out += m.messageBase64;
  out += "</Message>\n</ValidatorMessage>\n";
  // emplace keeps an existing entry, so a code's later messages leave its text unchanged; the map
  // sorts the ErrorCodes section by code, ascending.
  firstTextOfCode_.emplace(m.errorCode, m.messageBase64);
}

std::string ValidationReportWriter::Finish() const {
  std::string out = kXmlDeclaration;
  out += "\n<DocValidationResult>\n";
  out += "\n<AllValidatorMessages>\n";
  out += messages_;
  out += "\n</AllValidatorMessages>\n";
  out += "<ErrorCodes>\n";
  for (const auto& [code, text] : firstTextOfCode_) {
    out += "<ErrorCode";
    AppendAttribute(out, "errorValue", std::to_string(code), '"');
    out += ">";
    out += text;
    out += "</ErrorCode>\n";
  }
  out += "</ErrorCodes>\n";
  out += "\n</DocValidationResult>\n";
  return out;
}

}  // namespace kroServices
