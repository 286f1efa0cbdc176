#include "tests/modules/crl/crl_der_builder.h"

#include <cstdlib>

namespace crltest {

namespace {

std::string Length(size_t n) {
  if (n < 0x80) return std::string(1, static_cast<char>(n));
  std::string body;
  for (size_t v = n; v != 0; v >>= 8) body.insert(body.begin(), static_cast<char>(v & 0xFF));
  return std::string(1, static_cast<char>(0x80 | body.size())) + body;
}

}  // namespace

std::string Tlv(uint8_t tag, std::string_view content) {
  std::string out(1, static_cast<char>(tag));
  out += Length(content.size());
  out.append(content);
  return out;
}

std::string Oid(std::string_view dotted) {
  std::vector<uint64_t> arcs;
  size_t at = 0;
  while (at <= dotted.size()) {
    const size_t dot = dotted.find('.', at);
    const std::string part(dotted.substr(at, dot == std::string_view::npos ? dotted.npos : dot - at));
    arcs.push_back(std::strtoull(part.c_str(), nullptr, 10));
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  std::string content;
  auto base128 = [&content](uint64_t v) {
    std::string chunk(1, static_cast<char>(v & 0x7F));
    for (v >>= 7; v != 0; v >>= 7) chunk.insert(chunk.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    content += chunk;
  };
  base128(arcs[0] * 40 + arcs[1]);
  for (size_t i = 2; i < arcs.size(); ++i) base128(arcs[i]);
  return Tlv(0x06, content);
}

std::string Utf8Name(std::string_view cn, std::string_view ou, std::string_view o) {
  auto rdn = [](std::string_view oid, std::string_view value) {
    return Tlv(0x31, Tlv(0x30, Oid(oid) + Tlv(0x0C, value)));
  };
  std::string rdns = rdn("2.5.4.6", "DE");
  if (!o.empty()) rdns += rdn("2.5.4.10", o);
  if (!ou.empty()) rdns += rdn("2.5.4.11", ou);
  if (!cn.empty()) rdns += rdn("2.5.4.3", cn);
  return Tlv(0x30, rdns);
}

std::string Extension(std::string_view oid, std::string_view value, bool critical) {
  std::string body = Oid(oid);
  if (critical) body += Tlv(0x01, std::string(1, '\xFF'));
  body += Tlv(0x04, value);
  return Tlv(0x30, body);
}

std::string RevokedEntry(const RevokedSpec& entry) {
  std::string body = Tlv(0x02, entry.serial);
  if (entry.withTime) body += Tlv(0x17, entry.time);
  if (entry.reason >= 0) {
    const std::string reason = Tlv(0x0A, std::string(1, static_cast<char>(entry.reason)));
    body += Tlv(0x30, Extension("2.5.29.21", reason));
  }
  return Tlv(0x30, body);
}

std::string BuildCrl(const CrlSpec& spec, const std::string& entries) {
  const std::string sha256Rsa = Tlv(0x30, Oid("1.2.840.113549.1.1.11") + Tlv(0x05, ""));
  std::string tbs;
  if (spec.version) tbs += Tlv(0x02, std::string(1, '\x01'));
  tbs += sha256Rsa;
  tbs += spec.issuer;
  tbs += Tlv(spec.thisUpdateTag, spec.thisUpdate);
  if (!spec.nextUpdate.empty()) tbs += Tlv(spec.nextUpdateTag, spec.nextUpdate);
  if (spec.revokedPresent) {
    if (!entries.empty()) {
      tbs += Tlv(0x30, entries);
    } else {
      std::string list;
      for (const RevokedSpec& entry : spec.revoked) list += RevokedEntry(entry);
      tbs += Tlv(0x30, list);
    }
  }
  if (!spec.extensions.empty()) {
    std::string list;
    for (const std::string& extension : spec.extensions) list += extension;
    tbs += Tlv(0xA0, Tlv(0x30, list));
  }
  return Tlv(0x30, Tlv(0x30, tbs) + sha256Rsa + Tlv(0x03, spec.signature));
}

}  // namespace crltest
