// The <Certificate> document: the frame of basic fields, with the name,
// public-key and extension blocks written by their own writers.
//
//   (empty line)
//   <Certificate>
//   <Version val="3"/>
//   <SerNumb val="decimal"/>
//   <SerNumbHex val="HEX"/>
//   <SigAlg val="dotted OID"/>
//   <Issuer> <DName>...</DName> </Issuer>
//   <Validity notBefore="..." notAfter="..."/>
//   <Subject> <DName>...</DName> </Subject>
//   <SubjPubKeyInfo>...</SubjPubKeyInfo>
//   <ExtSigAlg val="dotted OID"/>
//   <ExtSigDigest val="HEX"/>
//   <Exts>...</Exts>
//   </Certificate>
//
// One element per line, each line ended by one line feed, no indentation. A
// field a partial decode left unset gives an empty value; the frame is always
// complete. Every value is escaped: the times and OIDs are bytes of the
// certificate and may hold anything.
#include "modules/x509/xml/certificate_xml.h"

#include <ostream>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/core/text_stream.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/pkix/extensions/ext_xml.h"
#include "modules/pkix/names/name_xml.h"
#include "modules/pkix/names/names.h"
#include "modules/pkix/spki/spki_info.h"
#include "modules/pkix/spki/spki_xml.h"
#include "modules/pkix/xml/xml_writer.h"
#include "modules/x509/model/x509_locks.h"

namespace x509 {

namespace {

// The signed decimal value of the serial; empty when it cannot be made.
std::string SerialDecimal(const CertificateModel& model) {
  const std::string der = NodeDer(model.serialNumber, model.input);
  Krnl::TextStream text;
  if (Krnl::SerialToDecimal(der, text) != KRO_OK) return {};
  return std::move(text).str();
}

void WriteNameBlock(const char* element, const Krnl::RefPtr<asn1::AObj>& node,
                    const Krnl::RefPtr<std::string>& input, XmlWriter& xml) {
  xml.Open(element);
  NameRecord record;
  if (DecodeName(record, node, input)) WriteDNameXml(record, xml.stream());
  xml.Close(element);
}

}  // namespace

void WriteCertificateXml(const CertificateModel& model, std::ostream& out) {
  EventMutexGuard lock(&ModelLock);
  out << '\n';
  XmlWriter xml(out);
  xml.Open("Certificate");
  xml.Empty("Version", "val", model.VersionText());
  xml.Empty("SerNumb", "val", SerialDecimal(model));
  xml.Empty("SerNumbHex", "val", NodeHex(model.serialNumber, model.input));
  xml.Empty("SigAlg", "val", NodeContent(model.tbsSignatureOid, model.input));
  WriteNameBlock("Issuer", model.issuer, model.input, xml);
  xml.Empty("Validity", "notBefore", NodeContent(model.notBefore, model.input), "notAfter",
            NodeContent(model.notAfter, model.input));
  WriteNameBlock("Subject", model.subject, model.input, xml);
  SpkiInfo key;
  if (DecodeSpkiInfo(key, model.subjectPublicKeyInfo, model.input)) WriteSpkiXml(key, out);
  xml.Empty("ExtSigAlg", "val", NodeContent(model.signatureAlgorithmOid, model.input));
  xml.Empty("ExtSigDigest", "val", NodeHex(model.signatureValue, model.input));
  WriteExtensionsXml(model.extensions, out);
  xml.Close("Certificate");
}

}  // namespace x509
