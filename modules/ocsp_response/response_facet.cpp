/*
 * Implements the C slot functions of the OCSP response FacetTable. Slot 4 loads the DER input
 * under OcspCreateLock, adds it to HandleRegistry, parses it and attaches a CkroDecRespOCSP
 * schema; the later slots look that handle up through kFrame and read from the schema's view.
 * Query helpers nest: WithResponse finds the schema, WithResponseData also requires a
 * ResponseData, and WithSingle then selects one SingleResponse. DataBytes, SingleBytes and
 * SingleNumber add the null-output checks and the export. Slot 25 removes the handle under the
 * same lock, so a removal never overlaps a lookup.
 */
#include "modules/ocsp_response/response_facet.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kernel/asn1/node_reader.h"
#include "kernel/contract/decoder_host.h"
#include "kernel/contract/slot_frame.h"
#include "kernel/core/text_stream.h"
#include "kernel/input/der_loader.h"
#include "kernel/registry/handle_registry.h"
#include "modules/ocsp_response/ckro_dec_resp_ocsp.h"
#include "modules/ocsp_response/response_module.h"

namespace ocspresp {

// Held by every slot for its whole run (the module's facet lock): one
// open-and-decode at a time, and no query meets it or another query.
EventMutex OcspCreateLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockFacet);

}  // namespace ocspresp

namespace {

using Krnl::CkroDecRespOCSP;
using Krnl::HandleRegistry;
using ocspresp::Input;
using ocspresp::Node;
using ocspresp::OcspResponseDataRecord;
using ocspresp::OcspSingleResponseView;

using asn1::ContextConstructed;
using asn1::NodeChild;
using asn1::NodeContent;
using asn1::NodeDer;
using asn1::NodeTag;

// An element with another tag becomes an empty Node, so callers handle a misplaced element the
// same way as an absent one.
Node WithTag(const Node& node, uint16_t tag) { return NodeTag(node) == tag ? node : Node(); }

// The whole encoding of an element as it stands in the input (a constructed
// element) or as written again (a primitive one).
std::string Encoding(const Node& node, const Input& input) {
  return asn1::NodeIsConstructed(node) ? NodeContent(node, input) : NodeDer(node, input);
}

// An empty value is KRO_E_INVALID_ARG and leaves the outputs as they were.
kroStatus ExportBytes(const std::string& value, void** out, int32_t* length) {
  return Krnl::ExportBytesOrStatus(value, out, length, KRO_E_INVALID_ARG);
}

// Every slot that reads a handle holds OcspCreateLock for its whole run:
// lookups never meet an insertion of slot 4, and the parse tree's shared
// counts are touched by one thread at a time. An unknown handle, or one
// without schema, is KRO_E_NOT_INITIALISED.
constexpr Krnl::SlotFrame<CkroDecRespOCSP> kFrame{
    &ocspresp::OcspCreateLock, {KRO_E_NOT_INITIALISED, KRO_E_INVALID_ARG, KRO_E_NO_VALUE}};

// Apart from the statuses that kFrame itself produces for a bad handle, the slot's result is
// whatever body returns.
template <typename Body>
kroStatus WithResponse(int32_t handle, Body&& body) {
  return kFrame.With(handle, std::forward<Body>(body));
}

// As WithResponse, for the slots that read the ResponseData.
template <typename Body>
kroStatus WithResponseData(int32_t handle, Body&& body) {
  return WithResponse(handle, [&](const CkroDecRespOCSP& schema) -> kroStatus {
    const auto& data = schema.View().responseData;
    // A status-only response has no ResponseData; checking here means body is always given a set
    // record.
    if (!data.IsSet()) return KRO_E_NOT_INITIALISED;
    return body(schema, *data);
  });
}

// As WithResponseData, for SingleResponse `index`; an index outside the
// responses or an element that is not a SingleResponse is KRO_E_INVALID_ARG.
template <typename Body>
kroStatus WithSingle(int32_t handle, int32_t index, Body&& body) {
  return WithResponseData(
      handle, [&](const CkroDecRespOCSP&, const OcspResponseDataRecord& data) -> kroStatus {
        // The index is passed on unchanged, so a negative index is also judged by
        // OcspSingleResponse through its filled flag.
        const OcspSingleResponseView view = ocspresp::OcspSingleResponse(data, index);
        if (!view.filled) return KRO_E_INVALID_ARG;
        return body(view);
      });
}

// A bytes slot over the ResponseData.
template <typename Value>
kroStatus DataBytes(int32_t handle, void** out, int32_t* length, Value&& value) {
  // Null outputs are refused before the handle is looked up, so they give KRO_E_INVALID_ARG even
  // for an unknown handle.
  if (out == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithResponseData(handle,
                          [&](const CkroDecRespOCSP&, const OcspResponseDataRecord& data) {
                            return ExportBytes(value(data), out, length);
                          });
}

// A bytes slot over SingleResponse `index`.
template <typename Value>
kroStatus SingleBytes(int32_t handle, void** out, int32_t* length, int32_t index,
                      Value&& value) {
  if (out == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithSingle(handle, index, [&](const OcspSingleResponseView& view) {
    return ExportBytes(value(view), out, length);
  });
}

// Slots 5, 19 and 23: -1 is written whenever the slot fails.
kroStatus WriteStatus(int32_t* out, kroStatus status, int32_t value) {
  *out = status == KRO_OK ? value : -1;
  return status;
}

// Slots 19 and 23: a number of SingleResponse `index`; -1 is `ifMinusOne`.
kroStatus SingleNumber(int32_t handle, int32_t* out, int32_t index,
                       int32_t (*number)(const OcspSingleResponseView&), kroStatus ifMinusOne) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  // value starts at -1 so a failure before body runs (unknown handle, no ResponseData, bad index)
  // still writes -1. A number of -1 makes the slot fail with ifMinusOne: slot 19 then reports
  // KRO_E_DECODE and slot 23 KRO_E_NO_VALUE.
  int32_t value = -1;
  const kroStatus result = WithSingle(handle, index, [&](const OcspSingleResponseView& view) {
    value = number(view);
    return value == -1 ? ifMinusOne : KRO_OK;
  });
  return WriteStatus(out, result, value);
}

}  // namespace

extern "C" {

// Slot 3 has nothing to do and always succeeds.
kroStatus OcspRespNoop() { return KRO_OK; }

kroStatus OcspRespCreate(void* /*unused*/, int32_t* handle, const void* data, int32_t length) {
  // These checks leave *handle untouched; only the oversized case below writes -1.
  if (handle == nullptr || data == nullptr || length <= 0) return KRO_E_INVALID_ARG;
  if (length > ocspresp::kMaxResponseInput) {
    *handle = -1;
    return KRO_E_INVALID_ARG;
  }
  EventMutexGuard lock(&ocspresp::OcspCreateLock);
  *handle = -1;
  return Krnl::GuardSlot([&]() -> kroStatus {
    auto input = Krnl::MakeRef<std::string>();
    // Input that loads but comes out empty counts as a decode failure and is never registered.
    if (Krnl::LoadDerInput(data, length, *input) != KRO_OK || input->empty()) {
      return KRO_E_DECODE;
    }
    HandleRegistry& registry = HandleRegistry::Instance();
    const HandleRegistry::Handle added = registry.Add(input);
    if (added == HandleRegistry::kNoHandle) return KRO_E_DECODE;
    *handle = static_cast<int32_t>(added);
    // A failed decode keeps the handle: the host releases it with slot 25.
    if (!registry.Parse(added, nullptr, nullptr)) return KRO_E_DECODE;
    // The schema is built only after Parse succeeds. A Build failure also keeps the handle, which
    // must then be released with slot 25.
    auto schema = Krnl::RefPtr<Krnl::CkroAbstrSchema>::Adopt(new CkroDecRespOCSP());
    return registry.Build(added, schema) ? KRO_OK : KRO_E_DECODE;
  });
}

// Past the null check, *status is written on every path: -1 for an unknown handle or when
// ResponseStatus gives -1, which is then KRO_E_DECODE.
kroStatus OcspRespGetStatus(int32_t handle, int32_t* status) {
  if (status == nullptr) return KRO_E_INVALID_ARG;
  int32_t value = -1;
  const kroStatus result = WithResponse(handle, [&](const CkroDecRespOCSP& schema) {
    value = schema.ResponseStatus();
    return value == -1 ? KRO_E_DECODE : KRO_OK;
  });
  *status = value;
  return result;
}

kroStatus OcspRespGetXml(int32_t handle, char** text, int32_t* length) {
  if (handle == 0 || text == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithResponse(handle, [&](CkroDecRespOCSP& schema) -> kroStatus {
    Krnl::TextStream out;
    // ModuleFacetBlock is NULL before Init, and the writer receives it as it is; that pointer is
    // what the embedded certificate is rendered through.
    schema.WriteXml(out, ocspresp::ModuleFacetBlock());
    return Krnl::ExportTextOrStatus(out.str(), text, length, KRO_E_INVALID_ARG);
  });
}

kroStatus OcspRespGetCertificates(int32_t handle, ByteString** list, int32_t* count) {
  if (list == nullptr || count == nullptr) return KRO_E_INVALID_ARG;
  return WithResponse(handle, [&](const CkroDecRespOCSP& schema) -> kroStatus {
    const auto& view = schema.View();
    // certs [0] EXPLICIT SEQUENCE OF Certificate
    const Node certs = WithTag(NodeChild(view.basicResponse, 3), ContextConstructed(0));
    const Node sequence = WithTag(NodeChild(certs, 0), asn1::kTagSequence);
    std::vector<std::string> encodings;
    if (sequence.IsSet()) {
      for (const Node& certificate : *sequence->Children()) {
        // A Certificate is a SEQUENCE, so Encoding takes the constructed branch for each one.
        encodings.push_back(Encoding(certificate, view.basicInput));
      }
    }
    // A certs field that holds no certificates is treated like a missing one.
    if (encodings.empty()) return KRO_E_INVALID_ARG;
    return Krnl::ExportStringList(encodings, list, count);
  });
}

kroStatus OcspRespGetBasicBytes(int32_t handle, void** bytes, int32_t* length) {
  if (handle == 0 || bytes == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithResponse(handle, [&](const CkroDecRespOCSP& schema) {
    const Input& basic = schema.View().basicInput;
    // An unset basicInput becomes an empty string, which ExportBytes turns into KRO_E_INVALID_ARG.
    return ExportBytes(basic.IsSet() ? *basic : std::string(), bytes, length);
  });
}

kroStatus OcspRespGetTbsDer(int32_t handle, void** bytes, int32_t* length) {
  if (handle == 0 || bytes == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithResponse(handle, [&](const CkroDecRespOCSP& schema) {
    const auto& view = schema.View();
    // Child 0 must be the tbsResponseData SEQUENCE; any other element is replaced by an empty Node
    // before encoding.
    const Node tbs = WithTag(NodeChild(view.basicResponse, 0), asn1::kTagSequence);
    return ExportBytes(Encoding(tbs, view.basicInput), bytes, length);
  });
}

kroStatus OcspRespGetSignature(int32_t handle, void** algOid, int32_t* algOidLength,
                               void** signature, int32_t* signatureLength, void** third,
                               int32_t* thirdLength) {
  if (handle == 0 || algOid == nullptr || algOidLength == nullptr || signature == nullptr ||
      signatureLength == nullptr || third == nullptr || thirdLength == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  return WithResponse(handle, [&](const CkroDecRespOCSP& schema) {
    const auto& view = schema.View();
    const Node algorithm = WithTag(NodeChild(view.basicResponse, 1), asn1::kTagSequence);
    // No algorithm OID leaves its outputs as they were and the slot reports
    // the signature's copy; an OID or signature that cannot be copied for
    // want of memory is KRO_E_NO_MEMORY with nothing handed out. The third
    // output never gets a value.
    const kroStatus oidCopy =
        ExportBytes(asn1::OidText(NodeChild(algorithm, 0), view.basicInput), algOid, algOidLength);
    if (oidCopy == KRO_E_NO_MEMORY) return oidCopy;
    const Node bits = WithTag(NodeChild(view.basicResponse, 2), asn1::kTagBitString);
    const kroStatus status =
        ExportBytes(NodeContent(bits, view.basicInput), signature, signatureLength);
    // The OID is freed only if it was actually handed out, so running out of memory leaves neither
    // output allocated. Any other signature failure, for example empty content giving
    // KRO_E_INVALID_ARG, leaves the OID copy with the caller.
    if (status == KRO_E_NO_MEMORY && oidCopy == KRO_OK) {
      std::free(*algOid);
      *algOid = nullptr;
      *algOidLength = 0;
    }
    return status;
  });
}

kroStatus OcspRespGetEncoded(int32_t handle, void** bytes, int32_t* length) {
  if (bytes == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithResponse(handle, [&](const CkroDecRespOCSP& schema) {
    const Input input = schema.EntryInput();
    // As in slot 8, an unset input is exported as an empty value.
    return ExportBytes(input.IsSet() ? *input : std::string(), bytes, length);
  });
}

kroStatus OcspRespGetVersion(int32_t handle, void** text, int32_t* length) {
  return DataBytes(handle, text, length, [](const OcspResponseDataRecord& data) {
    // The version text comes from OcspVersionText; an empty text is KRO_E_INVALID_ARG.
    return ocspresp::OcspVersionText(data);
  });
}

kroStatus OcspRespGetResponderId(int32_t handle, int32_t* kind, void** bytes, int32_t* length) {
  if (kind == nullptr || bytes == nullptr || length == nullptr) return KRO_E_INVALID_ARG;
  return WithResponseData(
      handle, [&](const CkroDecRespOCSP&, const OcspResponseDataRecord& data) -> kroStatus {
        *kind = 0;
        if (NodeTag(data.responderId) == ContextConstructed(1)) {
          // byName [1] Name: the whole encoding of the Name.
          *kind = 1;
          const Node name = WithTag(NodeChild(data.responderId, 0), asn1::kTagSequence);
          return ExportBytes(Encoding(name, data.input), bytes, length);
        }
        if (NodeTag(data.responderId) == ContextConstructed(2)) {
          // byKey [2] KeyHash (OCTET STRING): its content octets.
          *kind = 2;
          const Node hash = WithTag(NodeChild(data.responderId, 0), asn1::kTagOctetString);
          return ExportBytes(NodeContent(hash, data.input), bytes, length);
        }
        // Any other tag, including an unset responderId, gives KRO_E_INVALID_ARG with kind 0.
        return KRO_E_INVALID_ARG;
      });
}

kroStatus OcspRespGetResponderIdDer(int32_t handle, void** bytes, int32_t* length) {
  return DataBytes(handle, bytes, length, [](const OcspResponseDataRecord& data) {
    // The full DER of the ResponderID choice, tag included, unlike the inner value that slot 13
    // returns.
    return NodeDer(data.responderId, data.input);
  });
}

kroStatus OcspRespGetProducedAt(int32_t handle, void** text, int32_t* length) {
  return DataBytes(handle, text, length, [](const OcspResponseDataRecord& data) {
    // Only the content octets of producedAt, i.e. the GeneralizedTime text; slot 16 returns the
    // full DER.
    return NodeContent(data.producedAt, data.input);
  });
}

kroStatus OcspRespGetProducedAtDer(int32_t handle, void** bytes, int32_t* length) {
  return DataBytes(handle, bytes, length, [](const OcspResponseDataRecord& data) {
    return NodeDer(data.producedAt, data.input);
  });
}

kroStatus OcspRespGetCount(int32_t handle, int32_t* count) {
  if (count == nullptr) return KRO_E_INVALID_ARG;
  return WithResponseData(handle,
                          [&](const CkroDecRespOCSP&, const OcspResponseDataRecord& data) {
                            *count = ocspresp::OcspResponseCount(data);
                            return KRO_OK;
                          });
}

kroStatus OcspRespGetCertId(int32_t handle, ByteStringList* out, int32_t index) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  return WithSingle(handle, index, [&](const OcspSingleResponseView& view) -> kroStatus {
    const ocspresp::OcspCertIdParts id = ocspresp::OcspCertIdOf(view);
    // The CertID is refused only when all four parts are empty. A partly empty one is passed on
    // with its empty entries in the fixed order: algorithm, name hash, key hash, serial.
    if (id.hashAlgorithm.empty() && id.issuerNameHash.empty() && id.issuerKeyHash.empty() &&
        id.serialNumber.empty()) {
      return KRO_E_INVALID_ARG;
    }
    return Krnl::ExportStringListPair(
        {id.hashAlgorithm, id.issuerNameHash, id.issuerKeyHash, id.serialNumber}, out);
  });
}

kroStatus OcspRespGetCertStatus(int32_t handle, int32_t* status, int32_t index) {
  // When OcspCertStatus gives -1, slot 19 fails with KRO_E_DECODE and writes -1.
  return SingleNumber(handle, status, index, &ocspresp::OcspCertStatus, KRO_E_DECODE);
}

kroStatus OcspRespGetThisUpdate(int32_t handle, void** text, int32_t* length, int32_t index) {
  return SingleBytes(handle, text, length, index, [](const OcspSingleResponseView& view) {
    return NodeContent(view.thisUpdate, view.input);
  });
}

kroStatus OcspRespGetNextUpdate(int32_t handle, void** text, int32_t* length, int32_t index) {
  return SingleBytes(handle, text, length, index, [](const OcspSingleResponseView& view) {
    return NodeContent(view.nextUpdate, view.input);
  });
}

kroStatus OcspRespGetRevocationTime(int32_t handle, void** text, int32_t* length, int32_t index) {
  return SingleBytes(handle, text, length, index, [](const OcspSingleResponseView& view) {
    // The time is read from the node that OcspRevocationTime picks; if that node holds no content,
    // the result is KRO_E_INVALID_ARG.
    return NodeContent(ocspresp::OcspRevocationTime(view), view.input);
  });
}

kroStatus OcspRespGetReasonIndex(int32_t handle, int32_t* reason, int32_t index) {
  // Here -1 becomes KRO_E_NO_VALUE rather than the KRO_E_DECODE of slot 19, and -1 is still
  // written.
  return SingleNumber(handle, reason, index, &ocspresp::OcspReasonIndex, KRO_E_NO_VALUE);
}

kroStatus OcspRespGetReasonName(int32_t handle, void** text, int32_t* length, int32_t index) {
  return SingleBytes(handle, text, length, index, [](const OcspSingleResponseView& view) {
    // The name text comes from OcspReasonName; an empty name is KRO_E_INVALID_ARG.
    return ocspresp::OcspReasonName(view);
  });
}

kroStatus OcspRespRelease(int32_t handle) {
  // Holding the facet lock means the removal cannot overlap a lookup or an insertion made by
  // another slot.
  EventMutexGuard lock(&ocspresp::OcspCreateLock);
  Krnl::GuardSlot([&] {
    // The cast maps a negative handle to a large unsigned value, for example -1 to 0xFFFFFFFF.
    HandleRegistry::Instance().Remove(static_cast<uint32_t>(handle));
    return KRO_OK;
  });
  // The slot reports KRO_OK whatever GuardSlot returns, including for an unknown handle.
  return KRO_OK;
}

}  // extern "C"
