/*
 * Fakes the certificate manager. FakeOpen, FakeClose and FakeRender sit in the table the
 * constructor fills and reach the fake only through g_active, so Install must run before any of
 * them is called. Each one counts its call and records its input, then returns the configured
 * result.
 */
#include "tests/fakes/fake_cert_manager.h"

#include <cstdlib>
#include <cstring>

namespace krotest {

namespace {

FakeCertManager* g_active = nullptr;

extern "C" kroStatus FakeOpen(const char* provider, const char* format, Krnl::HostWord* handle) {
  FakeCertManager& f = *g_active;
  ++f.opens;
  // Null texts are stored as "(null)" so tests can tell them apart from empty ones.
  f.provider = provider != nullptr ? provider : "(null)";
  f.format = format != nullptr ? format : "(null)";
  if (f.openResult != KRO_OK) return f.openResult;
  // A null handle pointer is accepted; otherwise it receives the fixed value from Handle().
  if (handle != nullptr) *handle = FakeCertManager::Handle();
  return KRO_OK;
}

extern "C" kroStatus FakeClose(Krnl::HostWord handle) {
  FakeCertManager& f = *g_active;
  ++f.closes;
  f.handleSeen = handle;
  return KRO_OK;
}

extern "C" kroStatus FakeRender(Krnl::HostWord handle, const void* certificate, int32_t length,
                                char** text, int32_t* textLength) {
  FakeCertManager& f = *g_active;
  ++f.renders;
  f.handleSeen = handle;
  // The certificate is recorded before renderResult is checked, and a negative length records
  // nothing.
  f.rendered.assign(static_cast<const char*>(certificate), length > 0 ? length : 0);
  if (f.renderResult != KRO_OK) return f.renderResult;
  // With textNull set, *text is left untouched but the length is still written, and lengthOverride
  // lets a test report a length that differs from the text.
  if (!f.textNull) {
    char* copy = static_cast<char*>(std::malloc(f.text.size() + 1));
    std::memcpy(copy, f.text.c_str(), f.text.size() + 1);
    *text = copy;
  }
  *textLength = f.lengthOverride != 0 ? f.lengthOverride : static_cast<int32_t>(f.text.size());
  return KRO_OK;
}

}  // namespace

FakeCertManager::FakeCertManager() {
  table[Krnl::kCertManagerOpenSlot] =
      reinterpret_cast<Krnl::HostWord>(static_cast<Krnl::CertManagerOpenFn>(&FakeOpen));
  table[Krnl::kCertManagerCloseSlot] =
      reinterpret_cast<Krnl::HostWord>(static_cast<Krnl::CertManagerCloseFn>(&FakeClose));
  table[Krnl::kCertManagerRenderSlot] =
      reinterpret_cast<Krnl::HostWord>(static_cast<Krnl::CertManagerRenderFn>(&FakeRender));
  record[0] = table.data();
}

FakeCertManager::~FakeCertManager() {
  // Only the active fake clears the pointer, so destroying an earlier fake does not disconnect the
  // one installed later.
  if (g_active == this) g_active = nullptr;
}

void FakeCertManager::Install(krohost::HostRecords& records) {
  records.facetBlock[Krnl::kFacetBlockCertManagerWord] = record.data();
  g_active = this;
}

}  // namespace krotest
