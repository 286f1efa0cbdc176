// MatchStreamType: the StreamTypeCode of a byte stream, by the first rule
// that holds (header probes, UTF-8, then the DER rules on a registered
// handle, then plain text).
#pragma once

#include <cstdint>
#include <string_view>

#include "kernel/registry/handle_registry.h"

namespace typematch {

// StreamTypeCode values.
inline constexpr uint32_t kTypeUnknown = 0;
inline constexpr uint32_t kTypeDerUnparsed = 1;
inline constexpr uint32_t kTypeCmsData = 0x71;
inline constexpr uint32_t kTypeCmsSigned = 0x72;
inline constexpr uint32_t kTypeCmsEnveloped = 0x73;
inline constexpr uint32_t kTypeCmsSignedEnveloped = 0x74;
inline constexpr uint32_t kTypeCmsDigested = 0x75;
inline constexpr uint32_t kTypeCmsEncrypted = 0x76;
inline constexpr uint32_t kTypePkcs12 = 0x81;
inline constexpr uint32_t kTypeCvc = 0x105;
inline constexpr uint32_t kTypeText = 0x1001;
inline constexpr uint32_t kTypeZip = 0x1002;
inline constexpr uint32_t kTypeTiff = 0x1003;
inline constexpr uint32_t kTypePdf = 0x1004;
inline constexpr uint32_t kTypeXml = 0x1005;
inline constexpr uint32_t kTypeUtf8 = 0x1006;

// Flags added to kTypeCmsSigned.
inline constexpr uint32_t kFlagEncapsulatedData = 0x400000;
inline constexpr uint32_t kFlagContentText = 0x2000000;
inline constexpr uint32_t kFlagContentTiff = 0x4000000;
inline constexpr uint32_t kFlagContentPdf = 0x8000000;
inline constexpr uint32_t kFlagContentXml = 0x10000;
inline constexpr uint32_t kFlagContentUtf8 = 0x20000;
inline constexpr uint32_t kFlagContentOther = 0x400000;
inline constexpr uint32_t kFlagTimeStampToken = 0x100000;
inline constexpr uint32_t kFlagTstInfo = 0x20000000;
inline constexpr uint32_t kFlagContentTimeStamp = 0x200000;
inline constexpr uint32_t kFlagTrustList = 0x800000;
inline constexpr uint32_t kFlagSecurityObject = 0x1000000;

// Prefixes the rules look at.
inline constexpr size_t kUtf8ProbeBytes = 1028;
inline constexpr size_t kDerTextProbeBytes = 128;
inline constexpr size_t kTextProbeBytes = 256;
// Limits of the DER parse: constructed elements larger than this, deeper
// than the depth limit, are not descended into.
inline constexpr unsigned kDerDepthLimit = 5;
inline constexpr unsigned kDerLengthLimit = 10000;

// The code of `bytes`. With a registry and a handle (not kNoHandle) whose
// entry holds these bytes, DER-looking input is parsed through the registry
// (the tree stays in the entry); without them the DER rules are skipped. The
// caller holds the registry lock when it passes a handle.
uint32_t MatchStreamType(std::string_view bytes, Krnl::HandleRegistry* registry,
                         Krnl::HandleRegistry::Handle handle);

}  // namespace typematch
