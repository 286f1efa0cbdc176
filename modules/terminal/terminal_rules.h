// The pure decisions of the terminal module: which reader states are
// reported, which mean the reader is gone, how event records are filled, how
// status words are split off and how feature lists and reader information
// answers are read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/runtime/kro_status.h"
#include "modules/terminal/terminal_contract.h"

namespace ecard {

// Whether a new event state is reported, given the state last seen.
bool ShouldReportState(uint32_t newState, uint32_t currentState);

// A reader that went away: UNAVAILABLE|IGNORE|CHANGED (the Windows pattern)
// or UNKNOWN|UNAVAILABLE|CHANGED (pcsc-lite). UNAVAILABLE alone is a reader
// in a bad state, not a gone one.
bool IsReaderGoneState(uint32_t state);

// marker 1, the name cut to 255 bytes, up to 256 ATR bytes.
TerminalEventRecord MakeEventRecord(const std::string& readerName, const uint8_t* atr,
                                    uint32_t atrLength);

// With `split` and at least two bytes: the last two bytes go to sw1 and sw2
// and leave the answer. Otherwise nothing changes.
void SplitStatusWord(std::string* answer, uint8_t* sw1, uint8_t* sw2, bool split);

// Entries of a GET_FEATURE_REQUEST answer: 6 bytes each, tag, length
// (not checked), big-endian control code. KRO_E_BAD_REQUEST for an empty
// answer or one that is not made of whole entries.
using FeatureEntry = std::pair<uint8_t, uint32_t>;
kroStatus ParseFeatureList(const uint8_t* data, uint32_t length,
                           std::vector<FeatureEntry>* entries);

// The stored value of a reader-information answer: without its status word
// when it is longer than two bytes and ends in 90 xx, else whole.
std::string ReaderInfoValue(const std::string& answer);

// The names of a reader multi-string (NUL-separated, ended by an empty
// name) of `length` bytes; a list without its final terminator ends at
// `length`.
std::vector<std::string> SplitReaderList(const char* data, size_t length);

// The flag of `info` that a feature tag sets, or NULL for other tags.
uint8_t* FeatureFlag(ReaderFeatureInfo* info, uint8_t tag);

// Feature tags.
inline constexpr uint8_t kFeatureVerifyPinStart = 0x01;
inline constexpr uint8_t kFeatureVerifyPinFinish = 0x02;
inline constexpr uint8_t kFeatureModifyPinStart = 0x03;
inline constexpr uint8_t kFeatureModifyPinFinish = 0x04;
inline constexpr uint8_t kFeatureVerifyPinDirect = 0x06;
inline constexpr uint8_t kFeatureModifyPinDirect = 0x07;
inline constexpr uint8_t kFeatureMctReaderDirect = 0x08;
inline constexpr uint8_t kFeatureExecutePace = 0x20;

}  // namespace ecard
