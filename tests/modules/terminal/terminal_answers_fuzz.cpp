// What readers and the daemon hand the terminal module: reader lists,
// feature lists, reader-information answers, APDU answers and ATRs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modules/terminal/terminal_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ecard;
  const auto* text = reinterpret_cast<const char*>(data);

  size_t total = 0;
  for (const std::string& name : SplitReaderList(text, size)) {
    if (name.empty() || name.find('\0') != std::string::npos) std::abort();
    total += name.size() + 1;
    const TerminalEventRecord record = MakeEventRecord(name, data, static_cast<uint32_t>(size));
    // However long the name, the record's last name byte stays NUL, and the ATR length never
    // exceeds the array that holds the ATR.
    if (record.readerName[255] != '\0' || record.atrLength > sizeof(record.atr)) std::abort();
  }
  if (total > size + 1) std::abort();

  std::vector<FeatureEntry> entries;
  const kroStatus status = ParseFeatureList(data, static_cast<uint32_t>(size), &entries);
  // The parse must succeed exactly when the input is a non-empty multiple of 6 bytes. For example,
  // 12 bytes give KRO_OK with 2 entries, while 7 bytes or 0 bytes must fail.
  if ((status == KRO_OK) != (size > 0 && size % 6 == 0)) std::abort();
  if (status == KRO_OK && entries.size() * 6 != size) std::abort();
  ReaderFeatureInfo info{};
  for (const auto& [tag, code] : entries) {
    if (uint8_t* flag = FeatureFlag(&info, tag)) *flag = code != 0 ? 1 : 0;
  }

  const std::string answer(text, size);
  const std::string value = ReaderInfoValue(answer);
  // The reader-information value is either the whole answer or the answer with exactly two bytes
  // dropped.
  if (value.size() != size && value.size() + 2 != size) std::abort();
  std::string split = answer;
  uint8_t sw1 = 0;
  uint8_t sw2 = 0;
  SplitStatusWord(&split, &sw1, &sw2, true);
  // With at least two bytes, the split must strip exactly two bytes, and sw2 must be the final
  // input byte. Shorter inputs are only required not to crash.
  if (size >= 2 && (split.size() + 2 != size || sw2 != data[size - 1])) std::abort();
  return 0;
}
