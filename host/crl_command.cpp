#include "host/crl_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cert_reader.h"
#include "host/certificate_file.h"
#include "host/certificate_list_shape.h"
#include "host/command_usage.h"
#include "host/crl_cert_scope.h"
#include "host/crl_critical_extensions.h"
#include "host/crl_file.h"
#include "host/crl_reader.h"
#include "host/crl_xml_pages.h"
#include "host/der_reader.h"
#include "host/field_line.h"
#include "host/listing_progress.h"
#include "host/name_match.h"
#include "host/serial_text.h"
#include "host/standard_output.h"
#include "host/visible_text.h"
#include "kernel/input/der_loader.h"
#include "platform/text/string_convert.h"

namespace krohost {

namespace {

// Exit codes of the serial check.
constexpr int kNotRevoked = 0;
constexpr int kRevoked = 3;

std::string UsageText() {
  return "usage: kro-host crl [--module PATH] [--fields | --serial HEX [--issuer TEXT] |\n"
         "                    --cert CERT] FILE\n"
         "  FILE     a CRL: DER, PEM or Base64 text (\"-\": standard input)\n"
         "  --fields print the answers of the field queries instead of the XML\n"
         "  --serial say whether the serial number is revoked: hex, as openssl prints it\n"
         "           (A1B2C3D4, 00A1B2C3D4, 0xa1b2c3d4, a1:b2:c3:d4; \"-05\" or\n"
         "           \"(Negative)7f:c5:ee\" for a negative serial), not decimal\n"
         "  --issuer the issuer match text to check against (default: the CRL's own):\n"
         "           the display texts of the issuer's last CN, OU and O, XML-escaped\n"
         "           (& as &amp;, < as &lt;, \" as &quot;) and joined without separator,\n"
         "           as the issuerText line of --fields shows it; the list holds the\n"
         "           serials of its own text only, so another text exits 1. Type one\n"
         "           backslash where a line shows \\\\, and the octet itself where it\n"
         "           shows \\xHH (in bash $'A\\rB' for A\\x0DB)\n"
         "  --cert   say whether the certificate CERT is revoked by this list: its serial\n"
         "           under the list's own issuer text. First the list must be from CERT's\n"
         "           issuer (the same issuer name, compared as RFC 5280 section 7.1 does,\n"
         "           and, when both carry one, the same authority key identifier), the\n"
         "           extensions of both must read, and it must be complete for CERT:\n"
         "           thisUpdate not ahead, nextUpdate (when there is one) not passed, no\n"
         "           delta CRL, and an issuingDistributionPoint that covers CERT. A list\n"
         "           that covers only some reasons for CERT answers only when it holds\n"
         "           the serial. The list's signature is not verified.\n"
         "  --module the CRL module (default: " +
         CrlReader::DefaultModulePath() +
         ")\n"
         "FILE is read as DER, as PEM (from its X509 CRL block; one UTF-8 byte order\n"
         "mark before it is skipped) or as Base64 text, whose octets are read again as\n"
         "DER or PEM (Base64 of PEM by the rules of PEM, its lines counted in the PEM).\n"
         "\n"
         "Exit status of --serial and --cert: 0 not revoked, 3 revoked, 1 an error or\n"
         "a refusal, 2 a usage error. They refuse, saying why on standard error:\n"
         "\n"
         "The list's content\n"
         "  - a critical extension kro-host does not process, on the list or an entry\n"
         "  - a certificateIssuer extension on an entry, critical or not\n"
         "  - an entry whose serial is not a DER INTEGER\n"
         "  - an issuer of the list that does not read as a Name\n"
         "  - a list that is no SEQUENCE of tbsCertList, signatureAlgorithm and\n"
         "    signatureValue\n"
         "\n"
         "The file, at each door\n"
         "  any door:\n"
         "  - more than one CRL\n"
         "  - data after the CRL other than 00, blanks and line ends\n"
         "  DER:\n"
         "  - the octets -----BEGIN X509 CRL-----, or -----BEGIN X509 CRL followed by\n"
         "    00: openssl ends a label at 00, and reads the list of that block\n"
         "  PEM:\n"
         "  - octets that no text holds (01-08, 0B, 0C, 0E-1F, 7F), anywhere\n"
         "  - a line with more than a PEM marker (-----BEGIN LABEL----- and blanks)\n"
         "  - no X509 CRL block\n"
         "  - a marker line in the block's body\n"
         "  - in the body, more than Base64, blanks, line ends and the one or two \"=\"\n"
         "    that complete its last group: 00 or another octet, \"=\" before the end\n"
         "    or more of it than that, a last character that makes no octet\n"
         "  - in the body, an empty line or a line of blanks alone after its first\n"
         "  - in the body, a line after its first that opens with 254 or more blanks\n"
         "  Base64 text:\n"
         "  - \"=\" other than the padding that completes the last group (\"AA==\"\n"
         "    inside, say)\n"
         "  - an empty line or a line of blanks alone between two lines of Base64\n"
         "  - a last character that makes no octet\n"
         "\n"
         "CERT (--cert)\n"
         "  - a file that breaks a rule of the file above, at its door; of PEM the\n"
         "    certificate is read from the first block labelled CERTIFICATE, X509\n"
         "    CERTIFICATE or TRUSTED CERTIFICATE, and PEM without one is refused; of\n"
         "    DER, the octets -----BEGIN CERTIFICATE-----, or -----BEGIN CERTIFICATE\n"
         "    followed by 00, are refused, and the same of X509 CERTIFICATE and of\n"
         "    TRUSTED CERTIFICATE\n"
         "  - more than one certificate: BEGIN lines of those labels, whether or not\n"
         "    their blocks decode, or DER certificates one after another. Where\n"
         "    openssl cannot decode a certificate it reads the next one, so of a\n"
         "    chain it may read another certificate than kro-host. Give one alone;\n"
         "    the refusal names a command that writes it to a name no file has yet:\n"
         "      openssl x509 -in CERT -out one.pem\n"
         "    Blocks of other labels (a private key) may stand before and after the\n"
         "    certificate, and a TRUSTED CERTIFICATE block (openssl's -trustout) may\n"
         "    hold its trust settings after it.\n";
}

// What the check needs of a certificate, read through the certificate
// module. False with the reason on stderr.
bool CertificateQuestion(const std::string& path, CertFacts* facts) {
  CertificateFile file;
  if (!file.Read(path)) return false;
  std::string error;
  auto cert = CertReader::Load(CertReader::DefaultModulePath(), &error);
  if (!cert) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return false;
  }
  int32_t h = -1;
  kroStatus status = cert->Open(file.Handed(), &h);
  if (status == KRO_OK) status = cert->Decode(h);
  if (status == KRO_OK) ReadCertFacts(*cert, h, facts, &status);
  if (h > 0) cert->Close(h);
  // The certificate is read from the whole of CERT, as the list from the
  // whole of its file: a CERT that readers read apart names no one serial.
  const bool decoded = status == KRO_OK && !facts->serial.empty();
  if (file.Refused(path, decoded)) return false;
  if (!decoded) {
    std::fprintf(stderr, "kro-host: %s is not a certificate (%s)\n", ShownFileName(path).c_str(),
                 StatusName(status).c_str());
    return false;
  }
  // A serial with octets that its shortest form leaves out is not the
  // number any list can hold: refused, never looked up.
  if (!IsDerInteger(facts->serial)) {
    std::fprintf(stderr, "kro-host: %s: its serial is not a DER INTEGER\n",
                 ShownFileName(path).c_str());
    return false;
  }
  return true;
}

// The list as the refusals of a question name it: standard input as "the
// list", a file by its shown name.
std::string ListName(const std::string& file) {
  return file == "-" ? std::string("the list") : ShownFileName(file);
}

// True when the decoded list can answer for the certificate; otherwise
// the reason on stderr. When it answers only for a serial it holds, the
// message for one it does not hold goes to `unlisted`.
bool ListAnswersFor(const CrlReader& crl, int32_t h, const CertFacts& cert, const std::string& file,
                    std::string* unlisted) {
  ListFacts list;
  std::string problem;
  if (!ReadListFacts(crl, h, &list, &problem)) {
    std::fprintf(stderr, "kro-host: %s: %s\n", ShownFileName(file).c_str(), problem.c_str());
    return false;
  }
  const ListScope scope = CheckListScope(cert, list, static_cast<int64_t>(std::time(nullptr)));
  const std::string name = ListName(file);
  if (!scope.unlistedRefusal.empty()) {
    *unlisted = "kro-host: " + name + " " + scope.unlistedRefusal + "\n";
  }
  if (scope.refusal.empty()) return true;
  std::fprintf(stderr, "kro-host: %s %s\n", name.c_str(), scope.refusal.c_str());
  return false;
}

// True when the list can answer the serial question, with the list's own
// issuer text in `own`; otherwise the reason on stderr. The module keys
// every entry by that text, so it is the text the serial is looked up
// under, and a `given` text (--issuer) other than it is refused: under it a
// revoked serial would read "not revoked". And the list must be a
// CertificateList of three elements that carries no critical extension
// kro-host does not process: `critical` is what CriticalOf said of the
// input's DER, or none when its tbsCertList is not DER and the module's is
// read instead.
bool ListTakesQuestion(const CrlReader& crl, int32_t h, const std::string& file, bool forCert,
                       const std::string* given, const std::optional<std::string>& critical,
                       std::string* own) {
  const std::string cannot =
      ListName(file) +
      (forCert ? " cannot answer for the certificate: " : " cannot answer for the serial: ");
  std::string der;
  const kroStatus issuerStatus = crl.Bytes(crl::kSlotGetIssuerDer, h, &der);
  // Only a Name's text is sure to be the one the module keys the entries
  // by: another encoding of an issuer answers nothing.
  const bool isName = issuerStatus == KRO_OK && IsNameEncoding(der);
  *own = isName ? IssuerMatchText(der) : std::string();
  std::string why;
  if (issuerStatus != KRO_OK) {
    why = "its issuer cannot be read (" + StatusName(issuerStatus) + ")";
  } else if (!isName) {
    why = "its issuer cannot be read";
  } else if (given != nullptr && *given != *own) {
    why = "it holds the certificates of " + QuotedText(*own) + ", not of " + QuotedText(*given);
  } else if (critical) {
    why = *critical;
  } else {
    const kroStatus status = crl.Twin(crl::kSlotGetTbsDerStr, h, &der);
    why = status == KRO_OK ? UnprocessedCriticalExtension(der)
                           : "its tbsCertList cannot be read (" + StatusName(status) + ")";
  }
  if (why.empty()) return true;
  std::fprintf(stderr, "kro-host: %s%s\n", cannot.c_str(), why.c_str());
  return false;
}

// What keeps the list in `der` from answering, read from the DER the host
// holds (a copy out of the module would cost more than the reading): a
// first element that is no CertificateList of three elements, which the
// module decodes all the same, or what UnprocessedCriticalExtension says
// when its tbsCertList reads here; none when it does not (the module's is
// read instead).
std::optional<std::string> CriticalOf(std::string_view der) {
  if (!IsCertificateListShape(der)) {
    return "it is not a SEQUENCE of tbsCertList, signatureAlgorithm and signatureValue "
           "(RFC 5280 section 5.1)";
  }
  std::string_view tbs;
  if (!TbsOfCertificateList(der, &tbs)) return std::nullopt;
  return UnprocessedCriticalExtension(tbs);
}

// The serial of the check's answer, in hex, as --serial takes it back
// (ShownSerial); a text that is no hex is shown escaped as it came.
std::string AnsweredSerial(const std::string& hex) {
  std::string content;
  return HexStringToBytes(hex, &content) == KRO_OK ? ShownSerial(content) : VisibleText(hex);
}

// A field line's head: the name in 18 columns, then a blank.
std::string Head(const char* name) {
  std::string head(name);
  head.resize(std::max<size_t>(head.size(), 18), ' ');
  return head + ' ';
}

// A field's text comes from the input: shown with its control bytes escaped.
void Line(const char* name, kroStatus status, std::string_view value) {
  TextFieldLine(Head(name), status, value);
}

void HexLine(const char* name, kroStatus status, std::string_view octets) {
  HexFieldLine(Head(name), status, octets);
}

void PrintFields(const CrlReader& crl, int32_t h) {
  std::string value;
  // Each answer is asked for first and printed after: the value is an
  // output of the call.
  auto bytes = [&](const char* name, size_t slot, bool hex) {
    const kroStatus status = crl.Bytes(slot, h, &value);
    if (hex) {
      HexLine(name, status, value);
    } else {
      Line(name, status, value);
    }
  };
  auto twin = [&](const char* name, size_t slot) {
    const kroStatus status = crl.Twin(slot, h, &value);
    HexLine(name, status, value);
  };
  bytes("thisUpdate", crl::kSlotGetThisUpdate, false);
  bytes("nextUpdate", crl::kSlotGetNextUpdate, false);
  twin("thisUpdateDer", crl::kSlotGetThisUpdateDer);
  bytes("issuerDer", crl::kSlotGetIssuerDer, true);
  const kroStatus issuerStatus = crl.Bytes(crl::kSlotGetIssuerDer, h, &value);
  // Of an issuer that is no Name the module's texts are whatever it took
  // for one (an entry's reasonCode, say): neither text is shown.
  const bool notName = issuerStatus == KRO_OK && !IsNameEncoding(value);
  if (notName) {
    std::printf("%-18s (its issuer is not a Name)\n", "issuerText");
  } else {
    Line("issuerText", issuerStatus, IssuerMatchText(value));
  }
  bytes("tbsDer", crl::kSlotGetTbsDer, true);
  twin("number", crl::kSlotGetNumber);
  bytes("authorityKeyId", crl::kSlotGetAuthorityKeyId, true);
  std::vector<std::string> info;
  const kroStatus infoStatus = crl.NumberInfo(h, &info);
  Line("delta", infoStatus, info.size() == 3 ? (info[2].empty() ? "0" : info[2]) : "");
  std::string oid, signature;
  bool spareEmpty = false;
  const kroStatus sigStatus = crl.Signature(h, &oid, &signature, &spareEmpty);
  TextAndHexFieldLine(Head("signature"), sigStatus, oid, {signature});
  uint32_t id = 0;
  const kroStatus idStatus = crl.Identity(h, &id);
  char idText[16];
  std::snprintf(idText, sizeof(idText), "0x%08X", id);
  Line("identity", idStatus, idText);
  if (notName) {
    std::printf("%-18s (its issuer is not a Name)\n", "issuerList");
  } else {
    std::vector<std::pair<std::string, std::string>> pairs;
    const kroStatus listStatus = crl.IssuerList(h, &pairs);
    std::string text;
    for (const auto& [type, v] : pairs) {
      if (!text.empty()) text += "; ";
      text += type + "=" + v;
    }
    Line("issuerList", listStatus, text);
  }
}

}  // namespace

int CrlCommand(int argc, char** argv) {
  const std::string usage = UsageText();
  if (AsksForHelp(argc, argv)) return ShowHelp(usage);
  std::string modulePath = CrlReader::DefaultModulePath();
  std::string file;
  std::string serialHex;
  std::string issuer;
  std::string certFile;
  bool hasSerial = false;
  bool hasIssuer = false;
  bool hasCert = false;
  bool fields = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--module" || arg == "--serial" || arg == "--issuer" || arg == "--cert") {
      if (i + 1 >= argc) return UsageError(usage, arg + " needs a value");
      // One question per run: a second serial, issuer or certificate would
      // otherwise replace the first and answer for it alone.
      if ((arg == "--serial" && hasSerial) || (arg == "--issuer" && hasIssuer) ||
          (arg == "--cert" && hasCert)) {
        return UsageError(usage, arg + " given twice: one question per run");
      }
      const std::string value = argv[++i];
      if (arg == "--module") modulePath = value;
      if (arg == "--cert") {
        certFile = value;
        hasCert = true;
      }
      if (arg == "--serial") {
        serialHex = value;
        hasSerial = true;
      }
      if (arg == "--issuer") {
        issuer = value;
        hasIssuer = true;
      }
    } else if (arg == "--fields") {
      fields = true;
    } else if (IsOption(arg)) {
      return UnknownOption(usage, arg);
    } else if (file.empty()) {
      file = arg;
    } else {
      return UsageError(usage, "one FILE only");
    }
  }
  std::vector<std::string> serials;
  if (file.empty()) return UsageError(usage, "no FILE");
  if (fields && (hasSerial || hasCert)) {
    return UsageError(usage, "--fields does not go with --serial or --cert");
  }
  if (hasCert && certFile.empty()) return UsageError(usage, "--cert needs a certificate file");
  if (hasCert && (hasSerial || hasIssuer)) {
    return UsageError(usage, "--cert takes serial and issuer from the certificate");
  }
  if (hasIssuer && !hasSerial) return UsageError(usage, "--issuer needs --serial");
  if (hasSerial && !SerialContents(serialHex, &serials)) {
    return UsageError(usage, "--serial needs the serial number in hex (as openssl prints it)");
  }
  if (file == "-" && certFile == "-") {
    return UsageError(usage, "FILE and CERT cannot both come from standard input");
  }
  CertFacts cert;
  std::string unlisted;  // a list that answers only for a serial it holds: why
  if (hasCert) {
    // The module keys its entries by the list's own issuer text, which
    // --cert asks with once the list is found to be the issuer's.
    if (!CertificateQuestion(certFile, &cert)) return 1;
    serials = {cert.serial};
    hasSerial = true;
  }

  // The file is read and its PEM body decoded once; what it holds besides
  // its first list is asked only once that list decodes.
  CrlFile input;
  if (!input.Read(file)) return 1;
  const CrlFile::More more = input.MoreThanOneList();
  std::optional<std::string> critical;
  if (hasSerial && more.holds.empty()) critical = CriticalOf(input.Der());
  std::string error;
  auto crl = CrlReader::Load(modulePath, &error);
  if (!crl) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return 1;
  }
  // PEM that readers would read apart is why its list may not decode: said
  // in place of "does not load" or "does not decode".
  const auto failed = [&](const char* what, kroStatus status) {
    if (more.ofLayout) {
      std::fprintf(stderr, "kro-host: %s%s\n", ShownFileName(file).c_str(), more.holds.c_str());
    } else {
      std::fprintf(stderr, "kro-host: %s %s as a CRL (%s)\n", ShownFileName(file).c_str(), what,
                   StatusName(status).c_str());
    }
    return 1;
  };
  int32_t h = -1;
  kroStatus status = crl->Create(input.Handed(), &h);
  input.Clear();  // the module holds its own copy
  if (status != KRO_OK) return failed("does not load", status);
  const bool listing = !fields && !hasSerial;
  std::optional<ListingProgress> progress;
  if (listing) progress.emplace();
  status = listing ? progress->Decode([&] { return crl->Decode(h); }) : crl->Decode(h);
  if (status != KRO_OK) {
    if (progress) progress->End();
    crl->Release(h);
    return failed("does not decode", status);
  }
  // A question is answered from one list only: from the first of several
  // the answer could say "not revoked" where a later one says revoked. The
  // listing and --fields show the first list and say so, the listing once
  // its progress line has ended.
  const char* const moreTail = hasSerial ? more.question : more.shown;
  const std::string moreNote =
      more.holds.empty() || moreTail == nullptr
          ? std::string()
          : "kro-host: " + ShownFileName(file) + more.holds + moreTail + "\n";
  if (!moreNote.empty() && !listing) {
    std::fputs(moreNote.c_str(), stderr);
    if (hasSerial) {
      crl->Release(h);
      return 1;
    }
  }

  int code = 0;
  std::string listIssuer;  // the text the module keys the list's entries by
  if (fields) {
    PrintFields(*crl, h);
  } else if (hasCert && !ListAnswersFor(*crl, h, cert, file, &unlisted)) {
    code = 1;
  } else if (hasSerial && !ListTakesQuestion(*crl, h, file, hasCert, hasIssuer ? &issuer : nullptr,
                                             critical, &listIssuer)) {
    code = 1;
  } else if (hasSerial) {
    std::vector<std::string> answer;
    status = KRO_E_NO_VALUE;
    for (size_t i = 0; i < serials.size() && status == KRO_E_NO_VALUE; ++i) {
      status = crl->CheckSerial(h, listIssuer, serials[i], &answer);
    }
    if (status == KRO_OK && answer.size() == 6) {
      std::printf("revoked  yes\nserial   %s\ntime     %s\n", AnsweredSerial(answer[3]).c_str(),
                  VisibleText(answer[4]).c_str());
      if (!answer[5].empty()) std::printf("reason   %s\n", VisibleText(answer[5]).c_str());
      code = kRevoked;
    } else if (status == KRO_E_NO_VALUE && !unlisted.empty()) {
      std::fputs(unlisted.c_str(), stderr);
      code = 1;
    } else if (status == KRO_E_NO_VALUE) {
      std::printf("revoked  no\n");
      code = kNotRevoked;
    } else {
      std::fprintf(stderr, "kro-host: serial check: %s\n", StatusName(status).c_str());
      code = 1;
    }
  } else {
    status = WriteCrlXmlPaged(
        *crl, h, kCrlXmlPageEntries,
        [](std::string_view piece) {
          return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size() &&
                 !StandardOutputFailed();
        },
        std::ref(*progress));
    if (status == KRO_OK && !FlushStandardOutput()) status = KRO_E_FAILED;
    progress->End();
    std::fputs(moreNote.c_str(), stderr);
    if (status != KRO_OK) {
      // A failed write is reported as such when the command ends.
      if (!StandardOutputFailed()) {
        std::fprintf(stderr, "kro-host: XML of %s: %s\n", ShownFileName(file).c_str(),
                     StatusName(status).c_str());
      }
      code = 1;
    }
  }
  crl->Release(h);
  return code;
}

}  // namespace krohost
