// Random revoked-serial lists for the property tests, and an independent
// statement of the index's key order.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace crl {

using Int = __int128;

// Shortest two's-complement octets of a value (a DER INTEGER's content).
std::string Encode(Int v);
std::string Hex(const std::string& bytes);
// The key order, computed without SerialKey: the low word (the signed value
// as a pattern for at most four octets) first, then the other octets.
std::pair<uint32_t, std::string> OrderOf(const std::string& serial);
// The serial one above or below (by value for short serials, in the last
// octet for long ones).
std::string Neighbour(const std::string& serial, int delta);

struct Revoked {
  std::string serial;
  std::string time;  // empty: no revocation date
  uint8_t reason;    // 0xFF: no reason
};

// Random octets of 1 to 20 octets, runs across the 32-bit boundaries, equal
// low words under different prefixes, negative values, duplicates, and a few
// times and reasons, shuffled.
std::vector<Revoked> RandomList(std::mt19937_64& rng);

}  // namespace crl
