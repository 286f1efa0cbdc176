/*
 * Holds the stateless decisions shared by the module and its terminals: tests on status-thread
 * states, filling of event records, post-processing of card answers, and parsing of reader
 * multi-strings and feature lists. Each function works only on its arguments and bounds every copy
 * by the size of its destination.
 */
#include "modules/terminal/terminal_rules.h"

#include <algorithm>
#include <cstring>

namespace ecard {

// The rules are tried in order and the first match decides; n is the new state, c the last one.
// Example: n=PRESENT, c=EMPTY gives true; n=PRESENT|MUTE, c=EMPTY gives false; n=PRESENT|INUSE,
// c=PRESENT gives false; n=EMPTY, c=PRESENT gives true.
bool ShouldReportState(uint32_t n, uint32_t c) {
  const auto has = [](uint32_t state, uint32_t bit) { return (state & bit) != 0; };
  if (has(n, SCARD_STATE_PRESENT) && !has(n, SCARD_STATE_MUTE) && !has(c, SCARD_STATE_PRESENT)) {
    return true;  // a card arrived
  }
  if (has(n, SCARD_STATE_PRESENT) && !has(n, SCARD_STATE_INUSE) && has(c, SCARD_STATE_INUSE) &&
      !has(n, SCARD_STATE_UNPOWERED)) {
    return false;  // another application released the card
  }
  if (has(n, SCARD_STATE_EMPTY) && !has(c, SCARD_STATE_EMPTY)) return true;  // the card left
  return has(n, SCARD_STATE_IGNORE) || has(n, SCARD_STATE_UNAVAILABLE);
}

bool IsReaderGoneState(uint32_t state) {
  constexpr uint32_t windowsGone =
      SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE | SCARD_STATE_CHANGED;
  constexpr uint32_t pcscLiteGone =
      SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_CHANGED;
  // Every bit of one pattern must be set. Example: UNAVAILABLE|CHANGED alone matches neither
  // pattern and is not treated as gone.
  return (state & windowsGone) == windowsGone || (state & pcscLiteGone) == pcscLiteGone;
}

TerminalEventRecord MakeEventRecord(const std::string& readerName, const uint8_t* atr,
                                    uint32_t atrLength) {
  TerminalEventRecord record;
  // Zero-filled first, so the name is always NUL-terminated and unused ATR bytes are zero.
  std::memset(&record, 0, sizeof(record));
  record.marker = 1;
  std::memcpy(record.readerName, readerName.data(),
              std::min(readerName.size(), sizeof(record.readerName) - 1));
  // A null ATR forces length 0, and a longer ATR is cut to the array size, so the copy cannot
  // overrun.
  if (atr == nullptr) atrLength = 0;
  atrLength = std::min<uint32_t>(atrLength, sizeof(record.atr));
  if (atrLength > 0) std::memcpy(record.atr, atr, atrLength);
  record.atrLength = atrLength;
  return record;
}

void SplitStatusWord(std::string* answer, uint8_t* sw1, uint8_t* sw2, bool split) {
  if (!split || answer->size() < 2 || sw1 == nullptr || sw2 == nullptr) return;
  // Example: AA BB CC DD gives sw1=0xCC, sw2=0xDD and leaves AA BB. Both output pointers are
  // needed; if either is null, nothing changes.
  const size_t n = answer->size();
  *sw1 = static_cast<uint8_t>((*answer)[n - 2]);
  *sw2 = static_cast<uint8_t>((*answer)[n - 1]);
  answer->resize(n - 2);
}

kroStatus ParseFeatureList(const uint8_t* data, uint32_t length,
                           std::vector<FeatureEntry>* entries) {
  entries->clear();
  // Byte 0 is the tag, byte 1 is skipped, and bytes 2 to 5 form the code. Example: 06 04 00 31 20
  // 30 gives (0x06, 0x00312030). A length of 12 gives two entries; a length of 7 is rejected.
  if (data == nullptr || length == 0 || length % 6 != 0) return KRO_E_BAD_REQUEST;
  for (uint32_t at = 0; at < length; at += 6) {
    const uint32_t code = (uint32_t{data[at + 2]} << 24) | (uint32_t{data[at + 3]} << 16) |
                          (uint32_t{data[at + 4]} << 8) | uint32_t{data[at + 5]};
    entries->emplace_back(data[at], code);
  }
  return KRO_OK;
}

std::string ReaderInfoValue(const std::string& answer) {
  const size_t n = answer.size();
  // Only the first status byte is tested. Example: AA 90 00 gives AA, while a bare 90 00 is
  // returned whole.
  if (n >= 3 && static_cast<uint8_t>(answer[n - 2]) == 0x90) return answer.substr(0, n - 2);
  return answer;
}

std::vector<std::string> SplitReaderList(const char* data, size_t length) {
  std::vector<std::string> names;
  if (data == nullptr) return names;
  size_t at = 0;
  // Stops at an empty name or at length. Example: "A\0B\0\0" with length 5 gives A and B, and
  // "A\0B" with length 3 also gives A and B.
  while (at < length && data[at] != '\0') {
    const void* zero = std::memchr(data + at, '\0', length - at);
    const size_t end = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - data)
                                       : length;
    names.emplace_back(data + at, end - at);
    at = end + 1;
  }
  return names;
}

// Tags without a flag here, kFeatureMctReaderDirect among them, give nullptr, so callers must
// check for null.
uint8_t* FeatureFlag(ReaderFeatureInfo* info, uint8_t tag) {
  switch (tag) {
    case kFeatureVerifyPinDirect: return &info->verifyPinDirect;
    case kFeatureVerifyPinStart: return &info->verifyPinStart;
    case kFeatureVerifyPinFinish: return &info->verifyPinFinish;
    case kFeatureModifyPinDirect: return &info->modifyPinDirect;
    case kFeatureModifyPinStart: return &info->modifyPinStart;
    case kFeatureModifyPinFinish: return &info->modifyPinFinish;
    case kFeatureExecutePace: return &info->executePace;
    default: return nullptr;
  }
}

}  // namespace ecard
