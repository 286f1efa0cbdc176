#include "host/crl_critical_extensions.h"

#include <cstdint>

#include "host/der_reader.h"
#include "host/extension_list.h"
#include "host/serial_text.h"
#include "host/tbs_cert_list.h"
#include "kernel/asn1/tags.h"

namespace krohost {

namespace {

using namespace std::string_view_literals;

// OID content octets (2.5.29.n is 55 1D n) of what kro-host processes:
// authorityKeyIdentifier, issuingDistributionPoint, deltaCRLIndicator and
// cRLNumber on the list; reasonCode and invalidityDate on an entry.
constexpr std::string_view kListProcessed[] = {"\x55\x1D\x23"sv, "\x55\x1D\x1C"sv, "\x55\x1D\x1B"sv,
                                               "\x55\x1D\x14"sv};
constexpr std::string_view kEntryProcessed[] = {"\x55\x1D\x15"sv, "\x55\x1D\x18"sv};

// Longest serial named in a message, in content octets: real ones are far
// shorter.
constexpr size_t kMaxNamedSerial = 64;

enum class Scan { kNone, kFound, kUnreadable };

template <size_t N>
bool Processed(std::string_view oid, const std::string_view (&processed)[N]) {
  for (std::string_view known : processed) {
    if (oid == known) return true;
  }
  return false;
}

// certificateIssuer: the entries from the one that carries it on are
// another issuer's (RFC 5280 section 5.3.3), critical or not; the CRL module
// does not read it, so a list with one cannot answer under its own issuer.
constexpr std::string_view kCertificateIssuer = "\x55\x1D\x1D"sv;

// The first extension of the Extensions SEQUENCE `extensions` that stops
// the list: critical and not in `processed`, or (`entry`) a
// certificateIssuer. Read one at a time: nothing is kept of the others.
template <size_t N>
Scan FirstUnprocessed(const DerElement& extensions, const std::string_view (&processed)[N],
                      bool entry, ExtensionField* found) {
  ExtensionReader reader(extensions);
  while (reader.Next(found)) {
    if ((found->critical || (entry && found->oid == kCertificateIssuer)) &&
        !Processed(found->oid, processed)) {
      return Scan::kFound;
    }
  }
  return reader.Failed() ? Scan::kUnreadable : Scan::kNone;
}

// "entry 3 (serial 1234)": the position counts from 1; the serial is the
// INTEGER as --serial takes it (ShownSerial), left out when it is not at
// hand or too long.
std::string EntryName(size_t position, const DerElement* serial) {
  std::string name = "entry " + std::to_string(position);
  if (serial != nullptr && !serial->content.empty() && serial->content.size() <= kMaxNamedSerial) {
    name += " (serial " + ShownSerial(serial->content) + ")";
  }
  return name;
}

std::string NotProcessed(const std::string& what, std::string_view oid) {
  return what + " " + ExtensionOidText(oid) + ", which kro-host does not process";
}

// The revokedCertificates SEQUENCE OF entries, each SEQUENCE { INTEGER,
// Time, Extensions OPTIONAL }.
std::string EntriesProblem(const DerElement& revoked) {
  DerReader entries(revoked.content);
  DerElement entry;
  size_t position = 0;
  while (entries.Next(&entry)) {
    ++position;
    DerElement serial;
    DerElement when;
    DerElement extensions;
    DerReader parts(entry.content);
    if (entry.tag != asn1::kTagSequence || !parts.Next(&serial) ||
        serial.tag != asn1::kTagInteger || !parts.Next(&when) || !IsDerTime(when)) {
      return "its " + EntryName(position, nullptr) + " cannot be read";
    }
    // The module's index keys a serial by its octets: one written longer
    // than DER writes it would not be found under the number it stands for.
    if (!IsDerInteger(serial.content)) {
      return "its " + EntryName(position, &serial) + " carries a serial that is not a DER INTEGER";
    }
    if (!parts.Next(&extensions)) {
      if (parts.Failed()) return "its " + EntryName(position, &serial) + " cannot be read";
      continue;
    }
    if (!parts.AtEnd()) return "its " + EntryName(position, &serial) + " cannot be read";
    ExtensionField found;
    switch (FirstUnprocessed(extensions, kEntryProcessed, true, &found)) {
      case Scan::kNone:
        break;
      case Scan::kFound:
        return NotProcessed("its " + EntryName(position, &serial) + " carries the " +
                                (found.critical ? "critical " : "") + "CRL entry extension",
                            found.oid);
      case Scan::kUnreadable:
        return "the CRL entry extensions of its " + EntryName(position, &serial) +
               " cannot be read";
    }
  }
  if (entries.Failed()) return "its " + EntryName(position + 1, nullptr) + " cannot be read";
  return {};
}

}  // namespace

std::string UnprocessedCriticalExtension(std::string_view tbs) {
  TbsCertListParts parts;
  if (!ReadTbsCertList(tbs, &parts)) return "its tbsCertList cannot be read";
  if (parts.hasExtensions) {
    DerElement extensions;
    if (!ReadSingleDer(parts.extensions.content, asn1::kTagSequence, &extensions)) {
      return "its CRL extensions cannot be read";
    }
    ExtensionField found;
    switch (FirstUnprocessed(extensions, kListProcessed, false, &found)) {
      case Scan::kNone:
        break;
      case Scan::kFound:
        return NotProcessed("it carries the critical CRL extension", found.oid);
      case Scan::kUnreadable:
        return "its CRL extensions cannot be read";
    }
  }
  return parts.hasEntries ? EntriesProblem(parts.entries) : std::string();
}

bool TbsOfCertificateList(std::string_view input, std::string_view* tbs) {
  DerReader reader(input);
  DerElement list;
  DerElement first;
  if (!reader.Next(&list) || list.tag != asn1::kTagSequence) return false;
  DerReader fields(list.content);
  if (!fields.Next(&first) || first.tag != asn1::kTagSequence) return false;
  *tbs = first.whole;
  return true;
}

}  // namespace krohost
