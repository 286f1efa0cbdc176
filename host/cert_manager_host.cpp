/*
 * Serves the certificate manager table that the OCSP module calls. The constructor fills three
 * slots with static functions and makes record_'s one word point at the table. Install stores the
 * record in the FacetBlock and makes this manager the active one. Open returns the active manager
 * as the handle. Render opens, decodes and renders a certificate through the reader, then returns
 * a malloc'd copy of the XML.
 */
#include "host/cert_manager_host.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace krohost {

namespace {
// Set by Install, cleared by the destructor of the same manager, and handed out by Open as the
// handle.
CertManagerHost* g_active = nullptr;
}  // namespace

struct CertManagerCalls {
  static kroStatus Open(const char* provider, const char* format, Krnl::HostWord* handle) {
    if (handle == nullptr || provider == nullptr || format == nullptr) return KRO_E_INVALID_ARG;
    // Both strings must match exactly, and with no manager installed even a matching request is
    // refused.
    if (std::strcmp(provider, Krnl::kCertManagerProvider) != 0 ||
        std::strcmp(format, Krnl::kCertManagerFormat) != 0 || g_active == nullptr) {
      return KRO_E_NOT_SUPPORTED;
    }
    *handle = g_active;
    return KRO_OK;
  }

  // The handle is the active manager, which the table does not own, so there is nothing to
  // release.
  static kroStatus Close(Krnl::HostWord) { return KRO_OK; }

  // The certificate's <Certificate> XML from the certificate module. Called
  // by the OCSP module through C frames: nothing is thrown back into them.
  static kroStatus Render(Krnl::HostWord handle, const void* certificate, int32_t length,
                          char** text, int32_t* textLength) {
    if (handle == nullptr || certificate == nullptr || length <= 0 || text == nullptr ||
        textLength == nullptr) {
      return KRO_E_INVALID_ARG;
    }
    const CertReader& reader = static_cast<CertManagerHost*>(handle)->reader_;
    // h stays -1 when Open fails, so only a handle Open gave out is closed below.
    int32_t h = -1;
    std::string xml;
    kroStatus status = KRO_OK;
    try {
      status = reader.Open(
          std::string_view(static_cast<const char*>(certificate), static_cast<size_t>(length)), &h);
      if (status == KRO_OK) status = reader.Decode(h);
      if (status == KRO_OK) status = reader.Text(x509::kSlotGetXml, h, &xml);
    } catch (const std::bad_alloc&) {
      status = KRO_E_NO_MEMORY;
    }
    // The handle is closed on every path before the status is returned, including decode and
    // render failures.
    if (h > 0) reader.Close(h);
    if (status != KRO_OK) return status;
    // One extra octet holds the terminating 00, which textLength leaves out: 10 octets of XML
    // allocate 11.
    char* copy = static_cast<char*>(std::malloc(xml.size() + 1));
    if (copy == nullptr) return KRO_E_NO_MEMORY;
    std::memcpy(copy, xml.data(), xml.size());
    copy[xml.size()] = '\0';
    *text = copy;
    *textLength = static_cast<int32_t>(xml.size());
    return KRO_OK;
  }
};

CertManagerHost::CertManagerHost(const CertReader& reader) : reader_(reader) {
  table_[Krnl::kCertManagerOpenSlot] =
      reinterpret_cast<Krnl::HostWord>(static_cast<Krnl::CertManagerOpenFn>(&CertManagerCalls::Open));
  table_[Krnl::kCertManagerCloseSlot] = reinterpret_cast<Krnl::HostWord>(
      static_cast<Krnl::CertManagerCloseFn>(&CertManagerCalls::Close));
  table_[Krnl::kCertManagerRenderSlot] = reinterpret_cast<Krnl::HostWord>(
      static_cast<Krnl::CertManagerRenderFn>(&CertManagerCalls::Render));
  // The FacetBlock word points at record_, whose one word points at the table.
  record_[0] = table_.data();
}

CertManagerHost::~CertManagerHost() {
  // Only a manager that is still active clears the pointer, so destroying an older one leaves the
  // later install in place.
  if (g_active == this) g_active = nullptr;
}

void CertManagerHost::Install(HostRecords& records) {
  records.facetBlock[Krnl::kFacetBlockCertManagerWord] = record_.data();
  g_active = this;
}

}  // namespace krohost
