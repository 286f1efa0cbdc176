// Stand-in of the outside PKCS#7 encoder "kroEncP7.ols": records each call;
// every Open writes a new context word.
#include "fake_recorder.h"

using W = intptr_t;
using fake::Record;
using fake::Words;

namespace {
// Shared by every Open function here, so Utils, EnvelData and SignedData contexts are numbered in
// one sequence from 1001 in call order.
W g_nextContext = 1000;
}

FAKE_EXPORT uint32_t EncP7_GetProvider(char** text, int32_t* length) {
  return fake::CopyText(fake::g_provider, text, length);
}
FAKE_EXPORT uint32_t EncP7_GetFormat(char** text, int32_t* length) {
  return fake::CopyText("Korvalis PKCS7 Encoder", text, length);
}
// Writes the new context before recording, so the record holds a, b and that context.
FAKE_EXPORT uint32_t EncP7Utils_Open(W a, W b, W* ctx) {
  *ctx = ++g_nextContext;
  Record("EncP7Utils_Open" + Words({a, b, *ctx}));
  return fake::g_result;
}
// This macro and the WORDS2, CONTEXT and WORDS8 macros below each record the function's name and
// its words in parameter order, then return fake::g_result.
#define WORDS4_FN(name)                                      \
  FAKE_EXPORT uint32_t name(W ctx, W a, W b, W c, W d) {     \
    Record(std::string(#name) + Words({ctx, a, b, c, d}));   \
    return fake::g_result;                                   \
  }
#define WORDS2_FN(name)                                      \
  FAKE_EXPORT uint32_t name(W ctx, W a, W b) {               \
    Record(std::string(#name) + Words({ctx, a, b}));         \
    return fake::g_result;                                   \
  }
#define CONTEXT_FN(name)                                     \
  FAKE_EXPORT uint32_t name(W ctx) {                         \
    Record(std::string(#name) + Words({ctx}));               \
    return fake::g_result;                                   \
  }
// Writes the next number into *ctx and records it.
#define OPEN_FN(name)                                        \
  FAKE_EXPORT uint32_t name(W* ctx) {                        \
    *ctx = ++g_nextContext;                                  \
    Record(std::string(#name) + Words({*ctx}));              \
    return fake::g_result;                                   \
  }
#define WORDS8_FN(name)                                                              \
  FAKE_EXPORT uint32_t name(W ctx, W a, W b, W c, W d, W e, W f, W g, W h) {         \
    Record(std::string(#name) + Words({ctx, a, b, c, d, e, f, g, h}));               \
    return fake::g_result;                                                           \
  }
WORDS4_FN(EncP7Utils_Attach)
WORDS4_FN(EncP7Utils_Detach)
WORDS4_FN(EncP7Utils_EmbedRevocValues)
CONTEXT_FN(EncP7Utils_Close)
OPEN_FN(EncP7EnvelData_Open)
CONTEXT_FN(EncP7EnvelData_Close)
WORDS8_FN(EncP7EnvelData_AddKeyTransRecipientInfo)
WORDS8_FN(EncP7EnvelData_AddEncryptedContentInfo)
WORDS2_FN(EncP7EnvelData_Encode)
OPEN_FN(EncP7SignedData_Open)
CONTEXT_FN(EncP7SignedData_Close)
FAKE_EXPORT uint32_t EncP7SignedData_AddSignerInfo(W ctx, W a, W b, W c, W d, W e, W f, W g, W h,
                                                   W i, W j) {
  // Eleven words, more than WORDS8_FN takes, so it is written out.
  Record("EncP7SignedData_AddSignerInfo" + Words({ctx, a, b, c, d, e, f, g, h, i, j}));
  return fake::g_result;
}
WORDS2_FN(EncP7SignedData_AddSignerCertificate)
WORDS2_FN(EncP7SignedData_Encode)
