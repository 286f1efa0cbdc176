/*
 * Runs the card side of a vpcd link over a loopback TCP connection. Insert retries a connect to
 * `port` until its deadline, then starts a thread that runs Serve on the socket. Serve reads each
 * length-prefixed message through ReadAll, sends `atr` for the one-byte ATR request, and records
 * each longer message as hex under `mutex`. It replies from `answers`, falls back to 6D 00, or
 * hangs up on a `hangUps` entry. `stopping` is the only signal between the two threads: Remove
 * sets it, joins the server and only then closes the socket.
 */
#include "tests/fakes/vicc/virtual_card.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace kro_test {
namespace {

// Two digits per byte, high nibble first: the bytes 6D 00 give "6D00", the form that keys
// `answers` and `hangUps` and that Commands returns.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

// Reads exactly `n` bytes, waking every 100 ms to look at `stopping`.
bool ReadAll(int fd, void* data, size_t n, const std::atomic<bool>& stopping) {
  auto* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 100);
    if (stopping.load()) return false;
    if (ready <= 0) continue;
    const ssize_t got = read(fd, p, n);
    // A read of zero means the driver closed the connection, so the loop ends here instead of
    // spinning on a socket that stays readable.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The 2-byte big-endian length goes first: three bytes go out as 00 03 and then the bytes.
// MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE.
bool WriteMessage(int fd, const std::string& bytes) {
  std::string message;
  message += static_cast<char>((bytes.size() >> 8) & 0xFF);
  message += static_cast<char>(bytes.size() & 0xFF);
  message += bytes;
  return send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(message.size());
}

}  // namespace

VirtualCard::VirtualCard(int cardPort, std::string cardAtr,
                         std::map<std::string, std::string> cardAnswers,
                         std::set<std::string> cardHangUps)
    : port(cardPort),
      atr(std::move(cardAtr)),
      answers(std::move(cardAnswers)),
      hangUps(std::move(cardHangUps)) {}

VirtualCard::~VirtualCard() { Remove(); }

bool VirtualCard::Insert(int timeoutMs) {
  // Any earlier connection is dropped first, so a second Insert without Remove never leaves two
  // server threads on one card.
  Remove();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      socket = fd;
      // Cleared before the thread starts, because the preceding Remove left it true and ReadAll
      // would otherwise return at once.
      stopping.store(false);
      server = std::thread([this, fd] { Serve(fd); });
      return true;
    }
    close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void VirtualCard::Remove() {
  stopping.store(true);
  if (server.joinable()) server.join();
  if (socket >= 0) {
    close(socket);
    socket = -1;
  }
}

std::vector<std::string> VirtualCard::Commands() {
  std::lock_guard lock(mutex);
  return commands;
}

void VirtualCard::Serve(int fd) {
  for (;;) {
    uint8_t header[2];
    if (!ReadAll(fd, header, 2, stopping)) return;
    // The length is big-endian: a header of 01 02 gives 258.
    const size_t length = (size_t{header[0]} << 8) | header[1];
    std::string message(length, '\0');
    if (length > 0 && !ReadAll(fd, message.data(), length, stopping)) return;
    if (length == 1) {
      // Power off, power on and reset need no answer.
      if (message[0] == 4 && !WriteMessage(fd, atr)) return;
      continue;
    }
    const std::string hex = Hex(message);
    {
      std::lock_guard lock(mutex);
      commands.push_back(hex);
    }
    if (hangUps.count(hex) != 0) {
      // The socket itself is closed by Remove.
      shutdown(fd, SHUT_RDWR);
      return;
    }
    const auto it = answers.find(hex);
    if (!WriteMessage(fd, it != answers.end() ? it->second : std::string("\x6D\x00", 2))) return;
  }
}

}  // namespace kro_test
