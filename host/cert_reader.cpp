#include "host/cert_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kernel/export/byte_string.h"

namespace krohost {

std::unique_ptr<CertReader> CertReader::Load(const std::string& modulePath, std::string* error) {
  std::unique_ptr<CertReader> reader(new CertReader(nullptr));
  reader->module_ = DecoderModule::LoadInitialised(modulePath, Krnl::kX509Contract,
                                                  reader->records_, &reader->table_, error);
  return reader->module_ ? std::move(reader) : nullptr;
}

std::string CertReader::DefaultModulePath() {
  return ModulePathBesideHost("kroX509Reader.so");
}

kroStatus CertReader::Open(const std::string& bytes, int32_t* handle) const {
  return Fn<x509::kSlotOpen>()(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                 handle);
}

kroStatus CertReader::Decode(int32_t handle) const {
  return Fn<x509::kSlotDecode>()(handle);
}

kroStatus CertReader::Close(int32_t handle) const {
  return Fn<x509::kSlotClose>()(handle);
}

kroStatus CertReader::Bytes(size_t slot, int32_t handle, std::string* out) const {
  void* buffer = nullptr;
  int32_t length = 0;
  const auto fn = Slot<x509::CertBytesFn>(slot);
  out->clear();
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus status = fn(handle, &buffer, &length);
  if (buffer != nullptr) {
    out->assign(static_cast<const char*>(buffer), static_cast<size_t>(length));
    std::free(buffer);
  }
  return status;
}

kroStatus CertReader::Text(size_t slot, int32_t handle, std::string* out) const {
  char* text = nullptr;
  int32_t length = 0;
  const auto fn = Slot<x509::CertTextFn>(slot);
  out->clear();
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus status = fn(handle, &text, &length);
  if (text != nullptr) {
    out->assign(text, static_cast<size_t>(length));
    std::free(text);
  }
  return status;
}

kroStatus CertReader::Twin(size_t slot, int32_t handle, std::string* out) const {
  const auto fn = Slot<x509::CertStringFn>(slot);
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  return fn(handle, out);
}

kroStatus CertReader::NameList(size_t slot, int32_t handle, std::vector<Pair>* out) const {
  TextTuple* list = nullptr;
  int32_t count = 0;
  const auto fn = Slot<x509::CertNameListFn>(slot);
  out->clear();
  if (fn == nullptr) return KRO_E_INVALID_ARG;
  const kroStatus status = fn(handle, &list, &count);
  for (int32_t i = 0; list != nullptr && i < count; ++i) {
    Pair pair;
    char** strings = list[i].strings;
    if (strings != nullptr && list[i].count >= 1 && strings[0] != nullptr) {
      pair.type = strings[0];
      pair.hasType = true;
    }
    if (strings != nullptr && list[i].count >= 2 && strings[1] != nullptr) {
      pair.value = strings[1];
      pair.hasValue = true;
    }
    for (int32_t k = 0; strings != nullptr && k < list[i].count; ++k) std::free(strings[k]);
    std::free(strings);
    out->push_back(std::move(pair));
  }
  std::free(list);
  return status;
}

kroStatus CertReader::Id(int32_t handle, uint32_t* id) const {
  int32_t value = 0;
  const kroStatus status = Fn<x509::kSlotGetId>()(handle, &value);
  *id = static_cast<uint32_t>(value);
  return status;
}

kroStatus CertReader::Signature(int32_t handle, std::string* oid, std::string* signature) const {
  void* oidBuffer = nullptr;
  void* sigBuffer = nullptr;
  void* spare = nullptr;
  int32_t oidLength = 0;
  int32_t sigLength = 0;
  int32_t spareLength = 0;
  const kroStatus status = Fn<x509::kSlotGetSignature>()(
      handle, &oidBuffer, &oidLength, &sigBuffer, &sigLength, &spare, &spareLength);
  oid->assign(oidBuffer != nullptr ? static_cast<const char*>(oidBuffer) : "",
              oidBuffer != nullptr ? static_cast<size_t>(oidLength) : 0);
  signature->assign(sigBuffer != nullptr ? static_cast<const char*>(sigBuffer) : "",
                    sigBuffer != nullptr ? static_cast<size_t>(sigLength) : 0);
  std::free(oidBuffer);
  std::free(sigBuffer);
  std::free(spare);
  return status;
}

kroStatus CertReader::PublicKey(int32_t handle, std::vector<std::string>* items) const {
  ByteStringList list{0, nullptr};
  const kroStatus status = Fn<x509::kSlotGetPublicKey>()(handle, &list);
  items->clear();
  for (int32_t i = 0; list.items != nullptr && i < list.count; ++i) {
    const ByteString& item = list.items[i];
    items->emplace_back(item.bytes != nullptr ? reinterpret_cast<const char*>(item.bytes) : "",
                        item.bytes != nullptr ? static_cast<size_t>(item.length) : 0);
    std::free(item.bytes);
  }
  std::free(list.items);
  return status;
}

kroStatus CertReader::BasicConstraints(int32_t handle, int32_t* isCA, int32_t* selfIssued) const {
  return Fn<x509::kSlotGetBasicConstraints>()(handle, isCA,
                                                                            selfIssued);
}

namespace {

void TakeByteStrings(ByteString* items, int32_t count, std::vector<std::string>* out) {
  out->clear();
  for (int32_t i = 0; items != nullptr && i < count; ++i) {
    out->emplace_back(
        items[i].bytes != nullptr ? reinterpret_cast<const char*>(items[i].bytes) : "",
        items[i].bytes != nullptr ? static_cast<size_t>(items[i].length) : 0);
    std::free(items[i].bytes);
  }
  std::free(items);
}

}  // namespace

kroStatus CertReader::Urls(size_t slot, int32_t handle, std::vector<std::string>* out) const {
  ByteString* items = nullptr;
  int32_t count = 0;
  const auto fn = Slot<x509::CertUrlsFn>(slot);
  if (fn == nullptr) {
    out->clear();
    return KRO_E_INVALID_ARG;
  }
  const kroStatus status = fn(handle, &items, &count);
  TakeByteStrings(items, count, out);
  return status;
}

kroStatus CertReader::ExtKeyUsage(int32_t handle, int32_t* critical,
                                  std::vector<std::string>* out) const {
  TextTuple* list = nullptr;
  int32_t count = 0;
  const kroStatus status =
      Fn<x509::kSlotGetExtKeyUsage>()(handle, critical, &list, &count);
  out->clear();
  for (int32_t i = 0; list != nullptr && i < count; ++i) {
    char** strings = list[i].strings;
    out->emplace_back(strings != nullptr && list[i].count >= 1 && strings[0] != nullptr ? strings[0]
                                                                                        : "");
    for (int32_t k = 0; strings != nullptr && k < list[i].count; ++k) std::free(strings[k]);
    std::free(strings);
  }
  std::free(list);
  return status;
}

kroStatus CertReader::Extension(int32_t handle, const std::string& oid, std::string* der) const {
  ByteString* items = nullptr;
  int32_t count = 0;
  const kroStatus status =
      Fn<x509::kSlotGetExtension>()(handle, oid.c_str(), &items, &count);
  std::vector<std::string> values;
  TakeByteStrings(items, count, &values);
  der->clear();
  if (!values.empty()) *der = values.front();
  return status;
}

namespace {

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// True when every byte is a Base64 character, "=" or white space.
bool LooksLikeBase64(const std::string& text) {
  bool any = false;
  for (const unsigned char c : text) {
    if (Base64Value(c) >= 0) {
      any = true;
    } else if (c != '=' && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      return false;
    }
  }
  return any;
}

std::string DecodeBase64(const std::string& text) {
  std::string out;
  uint32_t accumulator = 0;
  int bitsHeld = 0;
  for (const unsigned char c : text) {
    const int value = Base64Value(c);
    if (value < 0) continue;
    accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
    bitsHeld += 6;
    if (bitsHeld >= 8) {
      bitsHeld -= 8;
      out.push_back(static_cast<char>((accumulator >> bitsHeld) & 0xFF));
    }
  }
  return out;
}

// Where the first line starting with "-----BEGIN" begins, when only text
// lines come before it; npos otherwise.
size_t PemHeaderAfterText(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, 10, "-----BEGIN") == 0) return at;
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return std::string::npos;
    for (size_t i = at; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x20 && c != '\t' && c != '\r') return std::string::npos;
    }
    at = end + 1;
  }
  return std::string::npos;
}

// True when `line` is "-----<word> <label>-----" followed by nothing but
// blanks (RFC 7468 allows trailing whitespace).
bool IsPemLine(std::string_view line, std::string_view word, std::string_view label) {
  const std::string head = "-----" + std::string(word) + " " + std::string(label) + "-----";
  if (line.substr(0, head.size()) != head) return false;
  return line.find_first_not_of(" \t\r", head.size()) == std::string_view::npos;
}

// The first block, from `from` on, whose BEGIN line carries one of `labels`:
// its BEGIN line to the end of its END line (to the end of the text when the
// END line is missing); empty when there is none.
std::string LabelledPemBlock(const std::string& text, size_t from,
                             const std::vector<std::string>& labels) {
  for (size_t at = from; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    for (const std::string& label : labels) {
      if (!IsPemLine(line, "BEGIN", label)) continue;
      for (size_t next = end + 1; next < text.size();) {
        size_t nextEnd = text.find('\n', next);
        if (nextEnd == std::string::npos) nextEnd = text.size();
        if (IsPemLine(std::string_view(text.data() + next, nextEnd - next), "END", label)) {
          return text.substr(at, std::min(nextEnd + 1, text.size()) - at);
        }
        next = nextEnd + 1;
      }
      return text.substr(at);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

std::string CertificateInput(const std::string& fileBytes,
                             const std::vector<std::string>& labels) {
  const size_t firstLineEnd = fileBytes.find('\n');
  const std::string firstLine = fileBytes.substr(0, firstLineEnd);
  const size_t pem =
      firstLine.find("-----BEGIN") != std::string::npos ? 0 : PemHeaderAfterText(fileBytes);
  if (pem != std::string::npos) {
    std::string block = LabelledPemBlock(fileBytes, pem, labels);
    if (!block.empty()) return block;
    return fileBytes.substr(pem);
  }
  if (!fileBytes.empty() && (static_cast<unsigned char>(fileBytes[0]) & 0x20) != 0 &&
      !LooksLikeBase64(fileBytes)) {
    return fileBytes;  // DER
  }
  if (LooksLikeBase64(fileBytes)) return DecodeBase64(fileBytes);
  return fileBytes;
}

std::string StatusName(kroStatus status) {
  struct Name {
    kroStatus status;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {KRO_OK, "KRO_OK"},
      {KRO_E_FAILED, "KRO_E_FAILED"},
      {KRO_E_INVALID_ARG, "KRO_E_INVALID_ARG"},
      {KRO_E_NO_MEMORY, "KRO_E_NO_MEMORY"},
      {KRO_E_DECODE, "KRO_E_DECODE"},
      {KRO_E_NOT_SUPPORTED, "KRO_E_NOT_SUPPORTED"},
      {KRO_E_NO_VALUE, "KRO_E_NO_VALUE"},
      {KRO_E_DECRYPT, "KRO_E_DECRYPT"},
      {KRO_E_NOT_INITIALISED, "KRO_E_NOT_INITIALISED"},
      {KRO_E_UNAVAILABLE, "KRO_E_UNAVAILABLE"},
      {KRO_E_TOO_LONG, "KRO_E_TOO_LONG"},
      {KRO_E_BAD_FORMAT, "KRO_E_BAD_FORMAT"},
      {KRO_E_BAD_LENGTH, "KRO_E_BAD_LENGTH"},
  };
  for (const Name& n : kNames) {
    if (n.status == status) return n.name;
  }
  char hex[16];
  std::snprintf(hex, sizeof(hex), "0x%08X", status);
  return hex;
}

}  // namespace krohost
