// CParseDER: builds the asn1::AObj tree of the first top-level element of a
// DER input (the indefinite-length form of BER is read as well).
#pragma once

#include <cstdint>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/core/ref_ptr.h"

namespace asn1 {

// Absolute cap on open constructed elements, applied with or without caller
// limits. Certificates, CRLs, OCSP and PKCS#12 structures nest well under 16
// levels; 64 leaves a wide margin and bounds the recursion of every tree
// operation (clone, writer, size, OID searches, destruction). Deeper input is
// a decode error.
inline constexpr unsigned kMaxNestingDepth = 64;

// The tree and the completeness flag of one parse. Inside a registry entry
// these are its `tree` and `parsed` members; the parser writes both.
struct ParseResult {
  AObjRef tree;
  bool complete = false;
};

class CAbstrParser {
 public:
  CAbstrParser() = default;
  CAbstrParser(const CAbstrParser&) = delete;
  CAbstrParser& operator=(const CAbstrParser&) = delete;
  virtual ~CAbstrParser() = default;

  // True when the input decoded without error. `result->complete` is true
  // only when nothing was cut by the limits and no error occurred. A limit
  // pointer may be NULL (no limit); `lengthLimit` 0 switches the limits off.
  // Every failure of the input is a false result; only a failed allocation
  // escapes, as std::bad_alloc (a module's slot guard answers it with
  // KRO_E_NO_MEMORY).
  virtual bool Parse(const std::string& input, ParseResult* result,
                     const unsigned* depthLimit, const unsigned* lengthLimit) = 0;
};

class CParseDER final : public CAbstrParser {
 public:
  bool Parse(const std::string& input, ParseResult* result,
             const unsigned* depthLimit, const unsigned* lengthLimit) override;
};

// A new CParseDER.
Krnl::RefPtr<CAbstrParser> CreateDerParser();

// The parse that CParseDER::Parse runs.
//
// Rules: only the first top-level element is read (it must be constructed)
// and anything after it is ignored. Every header and length is checked in
// 64-bit arithmetic against the enclosing element and the input. End-of-
// contents is accepted only as 00 00 inside an indefinite-length element.
// Primitives, OIDs and two-byte-tag leaves need an enclosing element. Input
// that ends while an element is open is a decode error. On a decode error the
// nodes built so far stay in `result->tree`.
//
// Limits: with lengthLimit != 0, a definite-length constructed element whose
// total size is above lengthLimit, opened at a depth (1 for the top level)
// above depthLimit, is not descended into: its content becomes the single
// ObjVerbatim child and `complete` is false.
bool ParseDerTree(const std::string& input, ParseResult* result,
                  const unsigned* depthLimit, const unsigned* lengthLimit);

}  // namespace asn1
