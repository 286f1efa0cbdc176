// The DocValidationResult report: every message of the validator, then the
// first message's text of each error code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kroServices {

struct ValidatorMessage {
  int32_t errorCode = 0;
  int32_t count = 0;
  int32_t objectNr = 0;
  int32_t pageNr = 0;
  std::string messageBase64;  // Base64EncodeCrlf of the message's bytes
};

class ValidationReportWriter {
 public:
  ValidationReportWriter();
  // Messages are numbered from 1 in the order they are added.
  void AddMessage(const ValidatorMessage& message);
  // The whole report; the writer stays usable.
  std::string Finish() const;

 private:
  std::string messages_;
  uint32_t nextId_ = 1;
  std::map<int32_t, std::string> firstTextOfCode_;
};

}  // namespace kroServices
