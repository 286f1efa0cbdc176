// Field queries over the names and the public key of the model.
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/x509/model/x509_locks.h"
#include "modules/pkix/names/name_export.h"
#include "modules/pkix/names/names.h"
#include "modules/x509/query/ckro_dec_resp_cert.h"
#include "modules/pkix/spki/spki_info.h"

namespace Krnl {

namespace {

// The attribute pairs of a Name node; an unset or primitive node gives none.
kroStatus ExportNameOf(const RefPtr<asn1::AObj>& node, const RefPtr<std::string>& input,
                       TextTuple** list, int32_t* count) {
  x509::NameRecord record;
  if (!x509::DecodeName(record, node, input)) record.pairs.clear();
  return x509::ExportNamePairs(record.pairs, input, list, count);
}

}  // namespace

kroStatus CkroDecRespCert::ExportIssuerAttrs(TextTuple** list, int32_t* count) const {
  EventMutexGuard lock(&x509::SchemaLock);
  if (!model.IsSet()) return ExportNameOf({}, {}, list, count);
  return ExportNameOf(model->issuer, model->input, list, count);
}

kroStatus CkroDecRespCert::ExportSubjectAttrs(TextTuple** list, int32_t* count) const {
  EventMutexGuard lock(&x509::SchemaLock);
  if (!model.IsSet()) return ExportNameOf({}, {}, list, count);
  return ExportNameOf(model->subject, model->input, list, count);
}

kroStatus CkroDecRespCert::PublicKeyItems(std::vector<std::string>& items) const {
  EventMutexGuard lock(&x509::SchemaLock);
  if (!model.IsSet() || !model->subjectPublicKeyInfo.IsSet()) return KRO_E_NO_VALUE;
  x509::SpkiInfo info;
  if (!x509::DecodeSpkiInfo(info, model->subjectPublicKeyInfo, model->input)) {
    return KRO_E_NO_VALUE;
  }
  std::string key;
  std::string first;
  std::string second;
  int32_t bits = 0;
  x509::DescribePublicKey(info, key, bits, first, second);
  items.clear();
  items.push_back(asn1::NodeContent(model->subjectPublicKeyInfo, model->input));
  items.push_back(std::to_string(bits));
  items.emplace_back();
  return KRO_OK;
}

}  // namespace Krnl
