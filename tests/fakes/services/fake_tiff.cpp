// Stand-in of the outside TIFF text parser "kroTiffTxtParser.ols": its
// InitFacet fills the four functions of the table, each recording its call.
#include "fake_recorder.h"

using W = intptr_t;
using fake::Record;
using fake::Words;

namespace {
// Each function records its name with its arguments as words and returns fake::g_result, so a test
// can script the outcome and check the exact calls made through the table.
uint32_t Initialize(W a, W b) {
  Record("Initialize" + Words({a, b}));
  return fake::g_result;
}
uint32_t Uninitialize(W a) {
  Record("Uninitialize" + Words({a}));
  return fake::g_result;
}
// Still compiled when FAKE_WITHOUT_FILE leaves it out of the table, hence [[maybe_unused]].
[[maybe_unused]] uint32_t File(W a, W b, W c, W d, W e) {
  Record("File" + Words({a, b, c, d, e}));
  return fake::g_result;
}
uint32_t Buffer(W a, W b, W c, W d, W e, W f) {
  Record("Buffer" + Words({a, b, c, d, e, f}));
  return fake::g_result;
}
}  // namespace

FAKE_EXPORT uint32_t TiffTxtParser_GetProvider(char** text, int32_t* length) {
  return fake::CopyText(fake::g_provider, text, length);
}
FAKE_EXPORT uint32_t TiffTxtParser_GetFormat(char** text, int32_t* length) {
  return fake::CopyText("Korvalis TiffTxtParser", text, length);
}
// Fills slots 0 to 3 of `table`, which must hold at least four entries; under FAKE_WITHOUT_FILE
// slot 2 keeps whatever the caller put there.
FAKE_EXPORT uint32_t TiffTxtParser_InitFacet(void** table) {
  Record("TiffTxtParser_InitFacet");
  table[0] = reinterpret_cast<void*>(&Initialize);
  table[1] = reinterpret_cast<void*>(&Uninitialize);
#ifndef FAKE_WITHOUT_FILE
  table[2] = reinterpret_cast<void*>(&File);
#endif
  table[3] = reinterpret_cast<void*>(&Buffer);
  return fake::g_result;
}
