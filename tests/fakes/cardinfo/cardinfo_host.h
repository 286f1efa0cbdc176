// Stand-in for the client's kernel as the CardInfo repository sees it: the
// host object with its HashProviderTable (a real SHA-1 from Crypto++) and a
// CardInfoDecoderTable whose decoder fills skeletons from small scripts.
//
// A script is text whose first line is "cardinfo"; every further line is one
// directive (blank lines and lines starting with "#" are skipped):
//   id TEXT            card-type identifier
//   name TEXT          a string element added to the card-type name list
//   atr HEX            a hex-binary element added to the ATR list
//   version A B C      the three version strings
//   status HEX         the decoder returns this status after filling
//   replace            puts a new skeleton into the target (later lines fill it)
//   drop-card-type     releases the card-type member
//   empty-holder       leaves a holder without object in the target
//   no-holder          leaves the target without holder
//   callback           runs the host's onDecode hook
// Any other directive is KRO_E_DECODE. Input that is not a script decodes to
// a CardInfo whose identifier is "raw-" + a 64-bit FNV-1a of the bytes.
//
// The decoder and the hash provider are C functions; they reach the one
// current CardInfoHost (the last one constructed and not yet destroyed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/contract/host_words.h"
#include "modules/cardinfo/contract/repository_contract.h"

namespace krofake {

class CardInfoHost {
 public:
  CardInfoHost();
  ~CardInfoHost();
  CardInfoHost(const CardInfoHost&) = delete;
  CardInfoHost& operator=(const CardInfoHost&) = delete;

  void* hostObject() { return hostWords.data(); }
  cardinfo::CardInfoDecoderTable* decoderTable() { return decoderWords.data(); }

  // Host records by the word rule; tests may clear words to take parts away.
  std::array<Krnl::HostWord, cardinfo::kHostObjectHashRecordWord + 1> hostWords{};
  std::array<Krnl::HostWord, 1> hashRecord{};
  std::array<Krnl::HostWord, cardinfo::kHashProviderTableWords> hashTable{};
  std::array<Krnl::HostWord, 4> decoderWords{};

  // Calls seen by the hash provider and the decoder.
  struct Calls {
    int open = 0;
    int update = 0;
    int final = 0;
    int close = 0;
    int decode = 0;
  };
  Calls calls;
  // Handles opened and not yet closed.
  int openHandles = 0;
  // The bytes of each hash that reached Final, in order.
  std::vector<std::string> hashed;
  // The provider and algorithm texts of the last Open.
  std::string lastProvider, lastAlgorithm;

  // Faults: a status other than KRO_OK makes that call fail with it.
  kroStatus failOpen = KRO_OK;
  kroStatus failUpdate = KRO_OK;
  kroStatus failFinal = KRO_OK;
  // Final succeeds with no digest.
  bool emptyDigest = false;

  // Run by the "callback" directive, inside the decoder.
  std::function<void()> onDecode;
};

// A script from its directive lines.
std::vector<uint8_t> CardInfoScript(const std::vector<std::string>& lines);
// The script of a CardInfo with this identifier and nothing else.
std::vector<uint8_t> CardInfoWithId(const std::string& identifier);

// The SHA-1 of the bytes as lower-case hex (Crypto++), for expectations.
std::string Sha1Hex(const std::string& bytes);

}  // namespace krofake
