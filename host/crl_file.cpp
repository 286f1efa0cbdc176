#include "host/crl_file.h"

#include "host/module_input.h"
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

CrlFile::More CrlFile::MoreThanOneList() const {
  const std::string_view der = Der();
  constexpr const char* kBlockShown = ": only the CRL of its block is shown";
  if (layout_.labelledBlocks > 1) {
    return {" holds " + std::to_string(layout_.labelledBlocks) + " CRLs",
            ": give each its own file", ": only the first CRL is shown"};
  }
  if (Krnl::FirstElementTail(der.data(), static_cast<int64_t>(der.size())) ==
      Krnl::DerTail::kData) {
    return {" holds data after its CRL", "", ": only the first CRL is shown"};
  }
  if (!layout_.pem) return {"", "", ""};
  // Of PEM, what the body decoder never reads: octets no text holds
  // anywhere, more than a marker on a marker's line, a block's label (a
  // block of another label has one of any text), a line of the body that
  // it skips.
  if (layout_.controlOctet) return {" is PEM but holds data that is no text", "", kBlockShown};
  if (layout_.markerAndMore) {
    return {" holds a line with more than a PEM marker on it", "", kBlockShown};
  }
  if (layout_.labelledBlocks == 0) return {" holds no X509 CRL block", "", nullptr};
  if (layout_.markerInBody) {
    return {" holds a PEM marker line in the body of its X509 CRL block", "", kBlockShown};
  }
  return {"", "", ""};
}

void CrlFile::Clear() {
  text_ = std::string();
  body_ = std::string();
  handedEnd_ = 0;
  layout_ = PemLayout{};
}

}  // namespace krohost
