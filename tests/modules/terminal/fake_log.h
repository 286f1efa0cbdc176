// Small helpers over the stand-in PC/SC library's control functions.
#pragma once

#include <string>
#include <vector>

#include "tests/fakes/pcsclite/fake_pcsc_control.h"

namespace ecard_test {

inline std::string FakeLog() {
  const size_t n = FakePcsc_Log(nullptr, 0);
  std::string text(n + 1, '\0');
  FakePcsc_Log(text.data(), text.size());
  text.resize(n);
  return text;
}

inline std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
  std::vector<unsigned char> out;
  for (int v : values) out.push_back(static_cast<unsigned char>(v));
  return out;
}

// An ATR offering T=1 only, and one offering T=0 only.
inline const std::vector<unsigned char> kAtrT1 = {0x3B, 0x81, 0x01, 0x41, 0xC1};
inline const std::vector<unsigned char> kAtrT0 = {0x3B, 0x02, 0x14, 0x50};

}  // namespace ecard_test
