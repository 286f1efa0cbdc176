// What the stand-ins of the PDF vendor's libraries share: short names for
// the objects they hand out (so the recorded calls read the same on every
// run), functions a test makes fail, and UTF-16 helpers.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_recorder.h"

// A bound name that the code under test never calls: it records its call.
#define FAKE_UNUSED(name) \
  FAKE_EXPORT intptr_t name() { fake::Record(#name); return 0; }

namespace fake {
namespace {

std::map<const void*, std::string> g_objectNames;
std::map<std::string, int> g_nextNumber;
std::set<std::string> g_failing;

// "doc1", "sig2", ...; "null" for NULL.
std::string Name(const void* object) {
  if (object == nullptr) return "null";
  const auto it = g_objectNames.find(object);
  return it != g_objectNames.end() ? it->second : "unknown";
}

void Named(const void* object, const std::string& kind) {
  g_objectNames[object] = kind + std::to_string(++g_nextNumber[kind]);
}

void Forget(const void* object) { g_objectNames.erase(object); }

// Functions named in KRO_FAKE_FAIL fail from the library's load on (for
// calls made before a test can reach the controls).
[[maybe_unused]] bool Fails(const char* function) {
  static const bool fromEnvironment = [] {
    if (const char* names = std::getenv("KRO_FAKE_FAIL")) g_failing.insert(names);
    return true;
  }();
  (void)fromEnvironment;
  return g_failing.count(function) != 0;
}

[[maybe_unused]] std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0) { cp = c & 0x07; n = 4; }
    else if (c >= 0xE0) { cp = c & 0x0F; n = 3; }
    else if (c >= 0xC0) { cp = c & 0x1F; n = 2; }
    for (size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += n;
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// ASCII only: enough for the paths and texts the tests record.
[[maybe_unused]] std::string Utf16ToAscii(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    out += *text < 0x80 ? static_cast<char>(*text) : '?';
  }
  return out;
}

}  // namespace
}  // namespace fake

// Makes the named function fail (an empty name clears the list).
FAKE_EXPORT void Fake_Fail(const char* function) {
  if (function == nullptr || *function == '\0') {
    fake::g_failing.clear();
  } else {
    fake::g_failing.insert(function);
  }
}
// Numbers object names from 1 again (live objects keep theirs).
FAKE_EXPORT void Fake_ResetNames() { fake::g_nextNumber.clear(); }
