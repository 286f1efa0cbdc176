// The eleven exports of kroObjIdRegistry.ols.
//
// Failures: the conversion, name and value exports report every failure as
// KRO_E_DECODE; the URI and signature-name exports KRO_E_INVALID_ARG for bad
// arguments and KRO_E_NO_VALUE for a lookup without result. A negative
// length, or a NULL text with a length, is a failure and is never read. In
// every export a failed allocation, of a result copy or on the way, is
// KRO_E_NO_MEMORY (out of memory says nothing about the input), and no
// exception leaves an export.
#include "modules/oid/oid_exports.h"

#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "kernel/export/export_buffers.h"
#include "modules/oid/oid_conversions.h"
#include "modules/oid/oid_manager.h"

namespace {

// Runs an export's body: a failed allocation is KRO_E_NO_MEMORY, any other
// exception `otherwise`.
template <typename Body>
kroStatus Guarded(kroStatus otherwise, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return KRO_E_NO_MEMORY;
  } catch (...) {
    return otherwise;
  }
}

// A failure as the conversion, name and value exports report it: a failed
// allocation stays KRO_E_NO_MEMORY, anything else is KRO_E_DECODE.
kroStatus DecodeFailure(kroStatus status) {
  return status == KRO_OK || status == KRO_E_NO_MEMORY ? status : KRO_E_DECODE;
}

// The bytes of a text handed in; false for a negative length or a NULL text
// with a length.
bool TextArgument(const char* text, int32_t length, std::string* out) {
  if (length < 0 || (text == nullptr && length != 0)) return false;
  out->assign(text == nullptr ? "" : text, static_cast<size_t>(length));
  return true;
}

// Releases a result already handed out when a later one fails, so the call
// leaves nothing behind.
void ReleaseResult(void** out, int32_t* length) {
  std::free(*out);
  *out = nullptr;
  *length = 0;
}

void ReleaseList(ByteString** items, int32_t* count) {
  for (int32_t i = 0; i < *count; ++i) std::free((*items)[i].bytes);
  std::free(*items);
  *items = nullptr;
  *count = 0;
}

kroStatus IdentityText(const std::string& text, char** out, int32_t* length) {
  if (out == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  *length = static_cast<int32_t>(text.size());
  return Krnl::ExportCString(text, out);
}

using UriLookup = kroStatus (OidManager::*)(const std::string&, std::string*) const;

kroStatus LookUpTable(UriLookup lookup, const char* text, int32_t length, void** out,
                      int32_t* outLength) {
  if (text == nullptr || length <= 0 || out == nullptr || outLength == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  return Guarded(KRO_E_FAILED, [&] {
    std::string value;
    const kroStatus status =
        (OidManager::Instance().*lookup)(std::string(text, static_cast<size_t>(length)), &value);
    if (status != KRO_OK) return status;
    return Krnl::ExportString(value, out, outLength);
  });
}

// One (length, pointer) pair of the request's parameters as text; false when
// either word is 0 or the length is negative.
bool RequestText(const ByteString& pair, std::string* out) {
  if (pair.length <= 0 || pair.bytes == nullptr) return false;
  out->assign(reinterpret_cast<const char*>(pair.bytes), static_cast<size_t>(pair.length));
  return true;
}

// kroOIDMgr_Sig2NameInfo's work: the combined name and its OIDs.
kroStatus SignatureNames(const SignatureNameRequest* in, ByteString** oids, int32_t* oidCount,
                         ByteStringList* names) {
  if (in == nullptr || names == nullptr) return KRO_E_INVALID_ARG;
  const auto* parameters =
      static_cast<const ByteString*>(in->words[oidreg::kSigRequestParametersWord]);
  std::string digestName;
  std::string signatureName;
  if (parameters == nullptr || !RequestText(parameters[oidreg::kSigParamDigestName], &digestName) ||
      !RequestText(parameters[oidreg::kSigParamSignatureName], &signatureName)) {
    return KRO_E_INVALID_ARG;
  }
  std::string combinedName;
  std::set<std::string> oidSet;
  kroStatus status =
      OidManager::Instance().CombinedNameToOids(signatureName, digestName, &combinedName, &oidSet);
  if (status != KRO_OK) return status;

  // Both lists are made before anything is handed out, so a failed
  // allocation cannot leave a result behind.
  const std::vector<std::string> oidList(oidSet.begin(), oidSet.end());
  const std::vector<std::string> nameList{combinedName, std::string(), std::string()};
  // The OIDs are optional for the caller: without both outputs they are left
  // out and the call still answers with the names.
  bool oidsMade = false;
  if (oids != nullptr && oidCount != nullptr) {
    status = Krnl::ExportStringList(oidList, oids, oidCount);
    if (status == KRO_E_NO_MEMORY) return status;
    oidsMade = status == KRO_OK;
  }
  status = Krnl::ExportStringListPair(nameList, names);
  if (status != KRO_OK && oidsMade) ReleaseList(oids, oidCount);
  return status;
}

}  // namespace

kroStatus kroOIDMgr_EncodeOID(const char* dotted, int32_t length, void** der, int32_t* derLength) {
  return Guarded(KRO_E_DECODE, [&] {
    std::string text;
    if (!TextArgument(dotted, length, &text)) return KRO_E_DECODE;
    // One NUL counted in the length ends the text, where a C string would end.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    std::string content;
    if (EncodeDottedOid(text, content) != KRO_OK) return KRO_E_DECODE;
    return DecodeFailure(Krnl::ExportString(content, der, derLength));
  });
}

kroStatus kroOIDMgr_GetDotNotation(const void* der, int32_t length, void** text,
                                   int32_t* textLength) {
  return Guarded(KRO_E_DECODE, [&] {
    std::string dotted;
    if (DecodeOidToDotted(static_cast<const unsigned char*>(der), length, dotted) != KRO_OK) {
      return KRO_E_DECODE;
    }
    return DecodeFailure(Krnl::ExportString(dotted, text, textLength));
  });
}

kroStatus kroOIDMgr_GetFormat(char** text, int32_t* length) {
  return Guarded(KRO_E_FAILED, [&] {
    static const std::string format(oidreg::kFormat);
    return IdentityText(format, text, length);
  });
}

kroStatus kroOIDMgr_GetOID(const char* name, int32_t length, void** oid, int32_t* oidLength) {
  return Guarded(KRO_E_DECODE, [&] {
    std::string key;
    std::set<std::string> oids;
    if (!TextArgument(name, length, &key) ||
        OidManager::Instance().FindOidsByName(key, &oids) != KRO_OK) {
      return KRO_E_DECODE;
    }
    // The bytewise-smallest OID carrying the name.
    return DecodeFailure(Krnl::ExportString(*oids.begin(), oid, oidLength));
  });
}

kroStatus kroOIDMgr_GetProvider(char** text, int32_t* length) {
  return Guarded(KRO_E_FAILED, [&] {
    static const std::string provider(oidreg::kProvider);
    return IdentityText(provider, text, length);
  });
}

kroStatus kroOIDMgr_GetValue(const char* oid, int32_t length, void** provider,
                             int32_t* providerLength, void** name, int32_t* nameLength) {
  return Guarded(KRO_E_DECODE, [&] {
    std::string key;
    std::string providerText;
    std::string nameText;
    if (!TextArgument(oid, length, &key) ||
        OidManager::Instance().GetValue(key, &providerText, &nameText) != KRO_OK) {
      return KRO_E_DECODE;
    }
    const kroStatus copied = Krnl::ExportString(providerText, provider, providerLength);
    if (copied != KRO_OK) return DecodeFailure(copied);
    const kroStatus status = Krnl::ExportString(nameText, name, nameLength);
    if (status != KRO_OK) {
      ReleaseResult(provider, providerLength);
      return DecodeFailure(status);
    }
    return KRO_OK;
  });
}

kroStatus kroOIDMgr_Init() {
  return Guarded(KRO_E_FAILED, [] { return OidManager::Instance().Init(); });
}

kroStatus kroOIDMgr_OID2NameInfo() { return KRO_E_NOT_SUPPORTED; }

kroStatus kroOIDMgr_OID2URI(const char* oid, int32_t length, void** uri, int32_t* uriLength) {
  return LookUpTable(&OidManager::OidToUri, oid, length, uri, uriLength);
}

kroStatus kroOIDMgr_Sig2NameInfo(const SignatureNameRequest* in, ByteString** oids,
                                 int32_t* oidCount, ByteStringList* names) {
  return Guarded(KRO_E_FAILED, [&] { return SignatureNames(in, oids, oidCount, names); });
}

kroStatus kroOIDMgr_URI2OID(const char* uri, int32_t length, void** oid, int32_t* oidLength) {
  return LookUpTable(&OidManager::UriToOid, uri, length, oid, oidLength);
}
