/*
 * Builds the reference data the index property tests compare against, without going through
 * SerialKey. Encode gives the shortest two's-complement octets of a 128-bit value, and OrderOf
 * states the key order directly from octets. Neighbour steps a serial up or down, and RandomList
 * draws mixed batches of entries and then shuffles them. Serials of up to 15 octets in RandomList
 * pass through Encode, so they are minimal; longer ones are random octets with only their first
 * octet adjusted.
 */
#include "tests/modules/crl/serial_sets.h"

#include <algorithm>

#include "modules/crl/index/revoked_serial_index.h"

namespace crl {


// Shortest two's-complement octets of a value (a DER INTEGER's content).
std::string Encode(Int v) {
  std::string out;
  // Writes all 16 octets of the value, most significant first, before any trimming.
  for (int i = 15; i >= 0; --i) out.push_back(static_cast<char>(static_cast<uint8_t>(v >> (8 * i))));
  size_t skip = 0;
  // A leading 00 before an octet below 0x80, or FF before one at 0x80 or above, adds nothing to
  // the value and is dropped; at least one octet always remains. For example, 128 stops at 00 80
  // and -1 shrinks to FF.
  while (out.size() - skip >= 2) {
    const auto a = static_cast<uint8_t>(out[skip]);
    const auto b = static_cast<uint8_t>(out[skip + 1]);
    if ((a == 0 && b < 0x80) || (a == 0xFF && b >= 0x80)) {
      ++skip;
    } else {
      break;
    }
  }
  return out.substr(skip);
}

std::string Hex(const std::string& bytes) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    out.push_back(d[static_cast<uint8_t>(c) >> 4]);
    out.push_back(d[static_cast<uint8_t>(c) & 15]);
  }
  return out;
}

// The key order, computed independently of SerialKey: the low word (signed
// pattern for at most four octets) first, then the other octets.
std::pair<uint32_t, std::string> OrderOf(const std::string& serial) {
  // Longer than four octets: the last four, read unsigned and big-endian, are the first key and
  // the leading octets are the second. Otherwise the signed value's bit pattern is the key, so FF
  // gives 0xFFFFFFFF with an empty second part.
  if (serial.size() > 4) {
    uint32_t n = 0;
    for (size_t i = serial.size() - 4; i < serial.size(); ++i) n = (n << 8) | static_cast<uint8_t>(serial[i]);
    return {n, serial.substr(0, serial.size() - 4)};
  }
  int64_t v = static_cast<int8_t>(serial[0]);
  for (size_t i = 1; i < serial.size(); ++i) v = v * 256 + static_cast<uint8_t>(serial[i]);
  return {static_cast<uint32_t>(v), std::string()};
}


std::string Neighbour(const std::string& serial, int delta) {
  // Up to 15 octets fit in the 16-octet Int with room for the delta, so the value is stepped and
  // re-encoded and its length may change (7F + 1 gives 00 80). Longer serials change only their
  // last octet, modulo 256.
  if (serial.size() <= 15) {
    Int v = static_cast<int8_t>(serial[0]);
    for (size_t k = 1; k < serial.size(); ++k) v = v * 256 + static_cast<uint8_t>(serial[k]);
    return Encode(v + delta);
  }
  std::string other = serial;
  other.back() = static_cast<char>(static_cast<uint8_t>(other.back()) + delta);
  return other;
}

std::vector<Revoked> RandomList(std::mt19937_64& rng) {
  const std::string times[] = {"230101100000Z", "230101100200Z", "", "20230101100000Z", "bad"};
  const uint8_t reasons[] = {kNoReason, 1, 6, 8};
  auto pickTime = [&] { return times[rng() % 5]; };
  auto pickReason = [&] { return reasons[rng() % 4]; };
  std::vector<Revoked> list;
  // Between one and eight batches, each of one of five kinds chosen by rng() % 5.
  const int batches = 1 + static_cast<int>(rng() % 8);
  for (int b = 0; b < batches; ++b) {
    switch (rng() % 5) {
      case 0: {  // random octets, made shortest
        for (int i = 0, n = 1 + static_cast<int>(rng() % 30); i < n; ++i) {
          // One to 20 random octets. Those up to 15 are made minimal by decoding and re-encoding.
          // In longer ones, a first octet that would be redundant is replaced by 0x11, which keeps
          // the length and makes it minimal.
          std::string s(1 + rng() % 20, '\0');
          for (char& c : s) c = static_cast<char>(rng());
          Int v = 0;
          if (s.size() <= 15) {
            v = static_cast<int8_t>(s[0]);
            for (size_t k = 1; k < s.size(); ++k) v = v * 256 + static_cast<uint8_t>(s[k]);
            s = Encode(v);
          } else if ((static_cast<uint8_t>(s[0]) == 0 && static_cast<uint8_t>(s[1]) < 0x80) ||
                     (static_cast<uint8_t>(s[0]) == 0xFF && static_cast<uint8_t>(s[1]) >= 0x80)) {
            s[0] = 0x11;
          }
          list.push_back({s, pickTime(), pickReason()});
        }
        break;
      }
      case 1: {  // a run across a boundary, often with one time and reason
        // The bases sit just below 2^31, 2^32, zero, -2^31, 2^40 and 5·2^32, so a run of up to 25
        // values can cross a sign or word boundary. Two runs in three share a single time and
        // reason.
        const Int bases[] = {0x7FFFFFF0, 0xFFFFFFF0, -10, -Int(0x80000005), (Int(1) << 40) - 6,
                             (Int(5) << 32) - 3, 0};
        const Int base = bases[rng() % 7];
        const int n = 1 + static_cast<int>(rng() % 25);
        const bool same = rng() % 3 != 0;
        const std::string t = pickTime();
        const uint8_t r = pickReason();
        for (int i = 0; i < n; ++i) {
          list.push_back({Encode(base + i), same ? t : pickTime(), same ? r : pickReason()});
        }
        break;
      }
      case 2: {  // equal low words under different prefixes
        // Serials p·2^32 + low for p from 1 to 4 share one low word under four prefixes. The last
        // serial is the signed 32-bit reading of low; it has at most four octets, so its key
        // number is that same low word.
        const uint32_t low = static_cast<uint32_t>(rng());
        for (int p = 1; p <= 4; ++p) {
          list.push_back({Encode((Int(p) << 32) | low), pickTime(), pickReason()});
        }
        list.push_back({Encode(Int(static_cast<int32_t>(low))), pickTime(), pickReason()});
        break;
      }
      case 3: {  // duplicates of earlier serials with other times and reasons
        // Copies of earlier serials with fresh times and reasons; the batch adds nothing when it
        // comes first and the list is still empty.
        for (int i = 0; i < 5 && !list.empty(); ++i) {
          list.push_back({list[rng() % list.size()].serial, pickTime(), pickReason()});
        }
        break;
      }
      default: {  // small values, negatives included
        for (int i = 0; i < 10; ++i) {
          // Values from -300 to 299, so one- and two-octet serials of both signs.
          list.push_back({Encode(static_cast<Int>(static_cast<int64_t>(rng() % 600) - 300)),
                          pickTime(), pickReason()});
        }
      }
    }
  }
  // The shuffle mixes batches so the order of the input does not follow the batch order.
  std::shuffle(list.begin(), list.end(), rng);
  return list;
}

}  // namespace crl
