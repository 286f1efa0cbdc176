// The explicit ECParameters of every named prime curve Crypto++ knows, as the
// library encodes them, written into a source file when the project is built
// (prime_curve_table_gen.cpp). Looking a curve up here calls nothing of the
// library: its curve set-up, which a failed allocation leaves with blocks
// released twice, runs only in the build.
#pragma once

#include <cstddef>
#include <string_view>

namespace x509 {

struct PrimeCurve {
  std::string_view oid;  // dotted text
  // DER: SEQUENCE { version 1, fieldID, curve, base, order, cofactor }
  std::string_view parameters;
};

extern const PrimeCurve kPrimeCurves[];
extern const size_t kPrimeCurveCount;

}  // namespace x509
