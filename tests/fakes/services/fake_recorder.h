// What every stand-in of an outside module shares: a recorder the test sets,
// the provider text it answers and the status its functions return.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// Internal linkage throughout: a unique (inline) symbol would keep the
// library from being unloaded.
namespace fake {
namespace {

using Recorder = void (*)(const char* line);

Recorder g_recorder = nullptr;
#ifndef FAKE_PROVIDER
#define FAKE_PROVIDER "Brenhold Tessaril AG"
#endif
std::string g_provider = FAKE_PROVIDER;
uint32_t g_result = 0x21000001u;

void Record(const std::string& line) {
  if (g_recorder != nullptr) g_recorder(line.c_str());
}

[[maybe_unused]] std::string Words(std::initializer_list<intptr_t> words) {
  std::string out;
  for (intptr_t w : words) out += " " + std::to_string(w);
  return out;
}

[[maybe_unused]] std::string Bytes(const char* p, int32_t n) {
  return " '" + (p != nullptr && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string()) +
         "'/" + std::to_string(n);
}

[[maybe_unused]] uint32_t CopyText(const std::string& text, char** out, int32_t* length) {
  if (out == nullptr || length == nullptr) return 0xE100FFFCu;
  *out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(*out, text.c_str(), text.size() + 1);
  *length = static_cast<int32_t>(text.size());
  return 0x21000001u;
}

__attribute__((destructor)) void Unloaded() { Record("unloaded"); }

}  // namespace
}  // namespace fake

// Test controls, bound by name by the test host.
FAKE_EXPORT void Fake_SetRecorder(fake::Recorder recorder) { fake::g_recorder = recorder; }
FAKE_EXPORT void Fake_SetProvider(const char* provider) { fake::g_provider = provider; }
FAKE_EXPORT void Fake_SetResult(uint32_t result) { fake::g_result = result; }
