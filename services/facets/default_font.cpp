/*
 * Holds the published font as two separate atomics. Publishing stores the length before the
 * pointer, and withdrawing clears the pointer before the length.
 */
#include "services/facets/default_font.h"

#include <atomic>

namespace kroServices {
namespace {
std::atomic<const char*> g_fontBytes{nullptr};
std::atomic<int32_t> g_fontLength{0};
}  // namespace

const char* DefaultFontBytes() { return g_fontBytes.load(); }
int32_t DefaultFontLength() { return g_fontLength.load(); }

void PublishDefaultFont(const char* bytes, int32_t length) {
  g_fontLength.store(length);
  g_fontBytes.store(bytes);
}

void WithdrawDefaultFont() {
  g_fontBytes.store(nullptr);
  g_fontLength.store(0);
}

}  // namespace kroServices
