/*
 * Implements the vendor-facing signature handler callbacks and the state they share.
 * ForwardSignRequest passes sign requests to the host callback that SetSignCallback stores
 * atomically. CollectSignatureData builds a nine-string record for each signature, reads its
 * signed bytes through ReadByteRangeStream and appends the record to the SignatureCollector
 * singleton. CompleteNewest later adds the revision to the newest record, and Records hands out a
 * snapshot, with every collector access under one mutex.
 */
#include "services/facets/pdf_signature_handler.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "services/text/utf16_text.h"

namespace App {
namespace {

// Atomic because Open writes it while vendor callbacks read it; while it is null, requests are
// accepted but not forwarded.
std::atomic<SignCallback> g_signCallback{nullptr};

// The collector is reached from the vendor's callbacks and from the facets;
// its own lock keeps a record list whole whoever calls.
std::mutex& CollectorLock() {
  // Kept outside the class so that the const Records can lock it too.
  static std::mutex lock;
  return lock;
}

std::string TextAt(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

int32_t UnusedHandlerCall(intptr_t) { return 0; }

}  // namespace

SignatureHandlerTable MakeSignatureHandlerTable() {
  // The order must match the fields of SignatureHandlerTable: describe, forward, collect, unused.
  return SignatureHandlerTable{&DescribeSignatureHandler, &ForwardSignRequest,
                               &CollectSignatureData, &UnusedHandlerCall};
}

int32_t DescribeSignatureHandler(const char** filterAndSubfilter) {
  if (filterAndSubfilter == nullptr) return 0;
  // The caller must supply room for two pointers.
  filterAndSubfilter[0] = kSignatureFilter;
  filterAndSubfilter[1] = kSignatureSubfilter;
  return kSignatureHandlerSize;
}

int32_t ForwardSignRequest(intptr_t a, intptr_t b) {
  // A zero word is refused with -1; otherwise the result is 0 whether or not a host callback was
  // set.
  if (a == 0 || b == 0) return -1;
  if (const SignCallback callback = g_signCallback.load()) callback(a, b);
  return 0;
}

void SetSignCallback(SignCallback callback) { g_signCallback.store(callback); }

std::string ReadByteRangeStream(const PdfByteRangeStream& stream) {
  constexpr int32_t kPiece = 100000;
  std::string bytes;
  bytes.reserve(800000);
  std::vector<unsigned char> buffer(kPiece);
  for (;;) {
    const int32_t got = stream.read(stream.context, buffer.data(), kPiece);
    if (got == 0) return bytes;
    if (got < 0 || got > kPiece) throw std::runtime_error("byte-range stream answered out of range");
    // Checked before each append, so the total never exceeds INT32_MAX: at INT32_MAX - 100000
    // bytes, one more full piece still fits exactly.
    if (bytes.size() > static_cast<size_t>(INT32_MAX - kPiece)) {
      throw std::runtime_error("signed byte ranges too long");
    }
    bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
  }
}

int32_t CollectSignatureData(const PdfSignatureInfo* info, const PdfByteRangeStream* stream) {
  if (info == nullptr || stream == nullptr) return 1;
  SignatureCollector& collector = SignatureCollector::Instance();
  try {
    // Items 3, 4 and 8 stay empty here, and item 8 is filled later by CompleteNewest.
    auto record = std::make_shared<SignatureRecord>(kSignatureRecordItems);
    SignatureRecord& r = *record;
    r[0] = TextAt(info->text0);
    r[1] = TextAt(info->text1);
    if (info->text2 != nullptr) {
      kroServices::Utf16ToUtf8String(reinterpret_cast<const uint16_t*>(info->text2), r[2]);
    }
    r[5] = TextAt(info->text5);
    if (info->data6 != nullptr && info->length6 > 0) {
      r[6].assign(reinterpret_cast<const char*>(info->data6), static_cast<size_t>(info->length6));
    }
    // Without a reader the records of this Open are all discarded.
    if (stream->read == nullptr) {
      collector.Clear();
      return 1;
    }
    r[kRecordSignedBytes] = ReadByteRangeStream(*stream);
    collector.Append(std::move(record));
    return 0;
  } catch (...) {
    // Any failure, including bad_alloc or a stream error thrown by ReadByteRangeStream, drops
    // every record collected so far.
    collector.Clear();
    return 1;
  }
}

SignatureCollector& SignatureCollector::Instance() {
  static SignatureCollector collector;
  return collector;
}

void SignatureCollector::Clear() {
  std::lock_guard<std::mutex> lock(CollectorLock());
  records_.clear();
  busy_ = false;
}

void SignatureCollector::Append(std::shared_ptr<SignatureRecord> record) {
  std::lock_guard<std::mutex> lock(CollectorLock());
  records_.push_back(std::move(record));
  busy_ = true;
}

void SignatureCollector::CompleteNewest(std::string revision) {
  std::lock_guard<std::mutex> lock(CollectorLock());
  // Append sets busy_, and this method and Clear reset it, so only the first call after an Append
  // writes a revision.
  if (!busy_ || records_.empty()) return;
  (*records_.back())[kRecordRevision] = std::move(revision);
  busy_ = false;
}

std::vector<std::shared_ptr<SignatureRecord>> SignatureCollector::Records() const {
  std::lock_guard<std::mutex> lock(CollectorLock());
  // Copies the pointers only, so callers share the records themselves.
  return records_;
}

}  // namespace App
