#include "host/crl_file.h"

#include <utility>

#include "host/module_input.h"
#include "kernel/core/hex_text.h"
#include "kernel/input/der_loader.h"

namespace krohost {

bool CrlFile::Read(const std::string& path) {
  Clear();
  if (!ReadModuleInput(path, kCrlInput, &text_, &layout_)) return false;
  Krnl::ExtractPemBody(static_cast<int64_t>(text_.size()), body_, text_.data());
  const auto size = static_cast<int64_t>(body_.size());
  if (!body_.empty() && Krnl::FirstSequenceTail(body_.data(), size) != Krnl::DerTail::kNone) {
    // The loader keeps an indefinite-length first element with all that
    // follows it, and the module's identity hashes what it keeps: the same
    // body as its DER twin gives the same identity. A body that reads as
    // PEM itself is cut to its SEQUENCE, which the loader takes as DER.
    const bool indefinite = static_cast<uint8_t>(body_[1]) == 0x80;
    handedEnd_ = indefinite && !Krnl::StartsAsPem(body_.data(), size)
                     ? body_.size()
                     : Krnl::FirstElementEnd(body_.data(), size);
  }
  return true;
}

std::string_view CrlFile::Handed() const {
  if (handedEnd_ == 0) return text_;
  return std::string_view(body_).substr(0, static_cast<size_t>(handedEnd_));
}

namespace {

constexpr const char* kBlockShown = ": only the CRL of its block is shown";
constexpr std::string_view kPemCrlBegin = "-----BEGIN X509 CRL-----";

// A fault of the X509 CRL block's body, as a message says it.
std::string BodyFaultText(const PemBodyFault& fault) {
  using Kind = PemBodyFault::Kind;
  const std::string line = std::to_string(fault.line);
  constexpr const char* kBody = " in the body of its X509 CRL block";
  switch (fault.kind) {
    case Kind::kNone:
      break;
    case Kind::kOctet: {
      std::string hex;
      Krnl::AssignHex(std::string_view(reinterpret_cast<const char*>(&fault.octet), 1), hex);
      return " holds an octet that is no Base64 (0x" + hex + ", line " + line + ")" + kBody;
    }
    case Kind::kPadding:
      return " holds \"=\" that is no padding at the end of the Base64 (line " + line + ")" +
             kBody;
    case Kind::kEmptyLine:
      return " holds an empty line (line " + line + ")" + kBody;
    case Kind::kBlankLine:
      return " holds a line of blanks alone (line " + line + ")" + kBody;
    case Kind::kLoneCharacter:
      return " holds a last Base64 character that makes no octet (line " + line + ")" + kBody;
  }
  return {};
}

}  // namespace

CrlFile::More CrlFile::MoreThanOneList() const {
  const std::string_view der = Der();
  if (layout_.pem) {
    // What a reader of PEM reads apart from the body decoder: octets no
    // text holds, more than a marker on a marker's line, a marker line in
    // the body (the decoder skips an END line and reads a BEGIN line's
    // letters), and what else the body holds but Base64.
    std::string holds;
    if (layout_.controlOctet) {
      holds = " is PEM but holds data that is no text";
    } else if (layout_.markerAndMore) {
      holds = " holds a line with more than a PEM marker on it";
    } else if (layout_.markerInBody) {
      holds = " holds a PEM marker line in the body of its X509 CRL block";
    } else {
      holds = BodyFaultText(layout_.bodyFault);
    }
    if (!holds.empty()) return {std::move(holds), "", kBlockShown, true};
  }
  if (layout_.labelledBlocks > 1) {
    return {" holds " + std::to_string(layout_.labelledBlocks) + " CRLs",
            ": give each its own file", ": only the first CRL is shown"};
  }
  if (Krnl::FirstElementTail(der.data(), static_cast<int64_t>(der.size())) ==
      Krnl::DerTail::kData) {
    return {" holds data after its CRL", "", ": only the first CRL is shown"};
  }
  if (!layout_.pem) {
    // openssl reads input as PEM unless told otherwise, and finds a block
    // wherever a line (or a 254-octet piece of one) starts with its BEGIN
    // line: a list it would read in place of the DER one.
    if (der.find(kPemCrlBegin) != std::string_view::npos) {
      return {std::string(" holds \"") + std::string(kPemCrlBegin) + "\" in its DER", "",
              ": only its DER list is shown"};
    }
    return {"", "", ""};
  }
  if (layout_.labelledBlocks == 0) return {" holds no X509 CRL block", "", nullptr};
  return {"", "", ""};
}

void CrlFile::Clear() {
  text_ = std::string();
  body_ = std::string();
  handedEnd_ = 0;
  layout_ = PemLayout{};
}

}  // namespace krohost
