// A small virtual card for vsmartcard's vpcd reader driver: it connects to
// the port the driver listens on and answers in vpcd's socket protocol (each
// message a 2-byte big-endian length and its bytes; one-byte messages are
// commands: 0 power off, 1 power on, 2 reset, 4 send the ATR; longer ones
// are APDUs). Inserting the card connects, removing it disconnects.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kro_test {

class VirtualCard {
 public:
  // `atr` and the answers as raw bytes; commands not in `answers` get 6D 00.
  // A command in `hangUps` (upper-case hex) gets no answer: the card drops
  // its connection instead, as a card pulled while the reader waits for it.
  VirtualCard(int port, std::string atr, std::map<std::string, std::string> answers,
              std::set<std::string> hangUps = {});
  ~VirtualCard();
  VirtualCard(const VirtualCard&) = delete;
  VirtualCard& operator=(const VirtualCard&) = delete;

  // Connects within `timeoutMs` (the driver may not listen yet). False when
  // no connection could be made.
  bool Insert(int timeoutMs);
  // Disconnects; the driver then reports the slot empty.
  void Remove();
  // The APDUs received so far, as upper-case hex.
  std::vector<std::string> Commands();

 private:
  void Serve(int socket);

  const int port;
  const std::string atr;
  const std::map<std::string, std::string> answers;
  const std::set<std::string> hangUps;
  std::atomic<bool> stopping{false};
  int socket = -1;
  std::thread server;
  std::mutex mutex;
  std::vector<std::string> commands;
};

}  // namespace kro_test
