// The signature handler that kind 1 registers with the vendor's signing
// library, and the module-wide state its callbacks use: the host's signing
// function of the latest Open and the records of the signatures the vendor
// validated during the latest Open of kind 2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/facets/pdf_facets.h"
#include "services/facets/pdf_vendor_types.h"

namespace App {

inline constexpr const char* kSignatureFilter = "Tessaril.DocSign";
inline constexpr const char* kSignatureSubfilter = "adbe.pkcs7.detached";
inline constexpr int32_t kSignatureHandlerSize = 0x4000;

// The table's callbacks, in their order.
SignatureHandlerTable MakeSignatureHandlerTable();

int32_t DescribeSignatureHandler(const char** filterAndSubfilter);
int32_t ForwardSignRequest(intptr_t a, intptr_t b);
int32_t CollectSignatureData(const PdfSignatureInfo* info, const PdfByteRangeStream* stream);

// The host's signing function of the most recent Open of kind 1.
void SetSignCallback(SignCallback callback);

// One signature: nine byte strings (sender texts, the signed bytes, the
// revision the signature covers).
using SignatureRecord = std::vector<std::string>;
inline constexpr size_t kSignatureRecordItems = 9;
inline constexpr size_t kRecordSignedBytes = 7;
inline constexpr size_t kRecordRevision = 8;

class SignatureCollector {
 public:
  static SignatureCollector& Instance();

  void Clear();
  // Stores the revision in the newest record when it still waits for one.
  void CompleteNewest(std::string revision);
  std::vector<std::shared_ptr<SignatureRecord>> Records() const;

  // For CollectSignatureData.
  void Append(std::shared_ptr<SignatureRecord> record);

 private:
  SignatureCollector() = default;
  std::vector<std::shared_ptr<SignatureRecord>> records_;
  bool busy_ = false;
};

// The signed bytes of a stream, read in pieces of 100000 bytes. Throws
// std::runtime_error when the reader answers below 0 or above the piece, or
// the bytes would reach 2 GiB.
std::string ReadByteRangeStream(const PdfByteRangeStream& stream);

}  // namespace App
