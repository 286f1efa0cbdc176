/*
 * Runs kro-host ocsp. It reads the command line, reads the response file under the OCSP response
 * cap, and loads the certificate module and then the response module. A CertManagerHost over the
 * certificate reader is installed into the response reader's records before the response is
 * created. The created handle is then either printed slot by slot (--fields) or rendered as XML,
 * and released. The exit code is 1 when decoding fails, when the response status is not 0, or when
 * the XML slot fails.
 */
#include "host/ocsp_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/cert_manager_host.h"
#include "host/cert_reader.h"
#include "host/command_options.h"
#include "host/field_line.h"
#include "host/hex_output.h"
#include "host/module_input.h"
#include "host/ocsp_response_reader.h"
#include "host/visible_text.h"

namespace krohost {

namespace {

// Built at run time because the text names the default module paths.
std::string OcspUsageText() {
  return "usage: kro-host ocsp [--module PATH] [--cert-module PATH] [--fields] FILE\n"
         "  FILE          an OCSPResponse or BasicOCSPResponse: DER, PEM or Base64 text\n"
         "                (\"-\": standard input)\n"
         "  --fields      print the answers of the query slots instead of the XML\n"
         "  --module      the OCSP response module (default: " +
         OcspResponseReader::DefaultModulePath() +
         ")\n"
         "  --cert-module the certificate module that renders the embedded\n"
         "                certificate (default: " +
         CertReader::DefaultModulePath() + ")\n";
}

// "name: value", or "name: (STATUS)" when the slot failed. The value's text
// comes from the response: shown with its control bytes escaped.
void Field(const std::string& name, kroStatus status, std::string_view value) {
  TextFieldLine(name + ": ", status, value);
}

// Names the response status numbers. 4 has no entry and prints as "unknown", like any number
// outside the list.
const char* StatusText(int32_t status) {
  switch (status) {
    case 0: return "successful";
    case 1: return "malformedRequest";
    case 2: return "internalError";
    case 3: return "tryLater";
    case 5: return "sigRequired";
    case 6: return "unauthorized";
    default: return "unknown";
  }
}

// Prints one line per query slot of handle `h`, whether a slot succeeds or not. `value`, `number`
// and `list` are reused from slot to slot, so each line shows what the latest call left in them.
void PrintFields(const OcspResponseReader& r, int32_t h) {
  using namespace ocspresp;
  std::string value;
  int32_t number = 0;
  kroStatus status = r.Status(h, &number);
  Field("status", status, std::to_string(number));
  struct BytesField {
    const char* name;
    size_t slot;
    bool text;
  };
  // `text` picks the output form: true goes through Field with control bytes escaped, false goes
  // out as hex.
  static constexpr BytesField kBytes[] = {
      {"encoded", kSlotGetEncoded, false},       {"basic", kSlotGetBasicBytes, false},
      {"tbs", kSlotGetTbsDer, false},            {"version", kSlotGetVersion, true},
      {"responder_der", kSlotGetResponderIdDer, false},
      {"produced_at", kSlotGetProducedAt, true}, {"produced_at_der", kSlotGetProducedAtDer, false},
  };
  for (const BytesField& f : kBytes) {
    status = r.Bytes(f.slot, h, &value);
    if (f.text) {
      Field(f.name, status, value);
    } else {
      HexFieldLine(std::string(f.name) + ": ", status, value);
    }
  }
  std::string oid;
  std::string signature;
  status = r.Signature(h, &oid, &signature);
  // The algorithm OID is shown as text and the signature value as hex, on one line.
  TextAndHexFieldLine("signature: ", status, oid, {signature});
  status = r.ResponderId(h, &number, &value);
  TextAndHexFieldLine("responder: ", status, std::to_string(number), {value});
  std::vector<std::string> list;
  status = r.Certificates(h, &list);
  if (FieldLineStart("certificates: ", status)) {
    // The count and a blank, then the certificates' DER as hex, a blank apart.
    std::printf("%zu ", list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) std::putchar(' ');
      WriteHexText(list[i], stdout);
    }
    std::putchar('\n');
  }
  int32_t count = 0;
  status = r.Count(h, &count);
  Field("count", status, std::to_string(count));
  // The per-response lines are printed only when Count succeeded. A count of 2 gives lines
  // prefixed "response 0 " and "response 1 ".
  for (int32_t i = 0; status == KRO_OK && i < count; ++i) {
    const std::string prefix = "response " + std::to_string(i) + " ";
    kroStatus s = r.CertId(h, i, &list);
    // Only a four-part CertId prints its parts, the first as text and the other three as hex. Any
    // other size gives the certid line with an empty value under its status.
    if (list.size() == 4) {
      TextAndHexFieldLine(prefix + "certid: ", s, list[0], {list[1], list[2], list[3]});
    } else {
      Field(prefix + "certid", s, "");
    }
    s = r.CertStatus(h, i, &number);
    Field(prefix + "cert_status", s, std::to_string(number));
    s = r.IndexedBytes(kSlotGetThisUpdate, h, i, &value);
    Field(prefix + "this_update", s, value);
    s = r.IndexedBytes(kSlotGetNextUpdate, h, i, &value);
    Field(prefix + "next_update", s, value);
    s = r.IndexedBytes(kSlotGetRevocationTime, h, i, &value);
    Field(prefix + "revocation_time", s, value);
    s = r.ReasonIndex(h, i, &number);
    Field(prefix + "reason_index", s, std::to_string(number));
    s = r.IndexedBytes(kSlotGetReasonName, h, i, &value);
    Field(prefix + "reason_name", s, value);
  }
}

}  // namespace

int OcspCommand(int argc, char** argv) {
  std::string modulePath = OcspResponseReader::DefaultModulePath();
  std::string certModulePath = CertReader::DefaultModulePath();
  std::string file;
  bool fields = false;
  // Any code other than kArgumentsRead, such as a usage error or help, ends the command as it is.
  if (const int code = ReadFileCommandLine(
          argc, argv, OcspUsageText(),
          {{"--module", &modulePath}, {"--cert-module", &certModulePath}},
          {{"--fields", &fields}}, &file);
      code != kArgumentsRead) {
    return code;
  }
  std::string bytes;
  if (!ReadModuleInput(file, kOcspResponseInput, &bytes)) return 1;
  std::string error;
  auto certs = CertReader::Load(certModulePath, &error);
  // The response module is loaded only when the certificate module loaded. Either failure leaves
  // `reader` NULL, with `error` naming the one that failed.
  auto reader = certs ? OcspResponseReader::Load(modulePath, &error) : nullptr;
  if (!reader) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return 1;
  }
  // The manager refers to *certs, which stays alive until the command returns, past every use of
  // the reader.
  CertManagerHost manager(*certs);
  manager.Install(reader->records());

  int32_t handle = -1;
  const kroStatus created = reader->Create(bytes, &handle);
  int exitCode = 0;
  // A failed Create is reported but does not return, so with --fields any handle it gave is still
  // printed.
  if (created != KRO_OK) {
    std::fprintf(stderr, "kro-host: %s does not decode as an OCSP response (%s)\n",
                 ShownFileName(file).c_str(), StatusName(created).c_str());
    exitCode = 1;
  }
  if (fields) {
    // A handle counts as live only when it is above 0, since it starts at -1.
    if (handle > 0) PrintFields(*reader, handle);
  } else if (created == KRO_OK) {
    int32_t status = -1;
    reader->Status(handle, &status);
    std::string xml;
    const kroStatus xmlStatus = reader->Xml(handle, &xml);
    // `status` stays -1 if the Status slot fails, so that case counts as not successful. The XML
    // is written in every case, whatever Xml left in `xml`.
    if (status != 0) {
      std::fprintf(stderr, "kro-host: %s: response status %s (%d)\n", ShownFileName(file).c_str(),
                   StatusText(status), status);
      exitCode = 1;
    } else if (xmlStatus != KRO_OK) {
      std::fprintf(stderr, "kro-host: %s: no XML (%s)\n", ShownFileName(file).c_str(),
                   StatusName(xmlStatus).c_str());
      exitCode = 1;
    }
    std::fwrite(xml.data(), 1, xml.size(), stdout);
  }
  // Every positive handle is released, including after a failed decode.
  if (handle > 0) reader->Release(handle);
  return exitCode;
}

}  // namespace krohost
