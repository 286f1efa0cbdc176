#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "host/command_usage.h"
#include "host/decoder_commands.h"
#include "host/failed_allocation_exit.h"
#include "host/loaded_decoder.h"
#include "host/module_buffers.h"
#include "host/module_length.h"
#include "host/p12_schemes.h"
#include "host/terminal_password.h"
#include "host/visible_text.h"
#include "kernel/asn1/text_codecs.h"
#include "modules/pkcs12/facet/p12_slots.h"
#include "platform/text/utf16.h"

namespace krohost {

namespace {

// Crypto++'s filters leave blocks behind when an allocation in them fails
// (FailedAllocationExit): a failed allocation here ends the command at once.
void PrintPem(const char* label, const std::string& der) {
  const FailedAllocationExit noUnwinding;
  std::string body;
  CryptoPP::StringSource source(der, true,
                                new CryptoPP::Base64Encoder(new CryptoPP::StringSink(body), true, 64));
  std::printf("-----BEGIN %s-----\n%s-----END %s-----\n", label, body.c_str(), label);
}

std::string Item(const ByteString& item) {
  return item.bytes != nullptr && item.length > 0
             ? std::string(reinterpret_cast<const char*>(item.bytes), static_cast<size_t>(item.length))
             : std::string();
}

// The password as RFC 7292 B.1 wants it: BMPString, big-endian, with the
// 00 00 terminator.
std::string BmpPassword(const char* text) {
  std::vector<char16_t> wide;
  Utf8ToWide(text, &wide);
  std::string out;
  for (const char16_t c : wide) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

// The password argument: "-" reads one line of standard input (typed on
// the terminal with echo off, when standard input is one), "env:NAME" the
// variable NAME, anything else is the password itself. False with the
// reason on standard error.
bool TakePassword(const std::string& argument, const std::string& file, std::string* out) {
  if (argument == "-" && isatty(STDIN_FILENO) == 1) {
    return ReadTerminalPassword("Password for " + ShownFileName(file) + ": ", out);
  }
  if (argument == "-") {
    out->clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') out->push_back(static_cast<char>(c));
    if (!out->empty() && out->back() == '\r') out->pop_back();
    if (c == EOF && std::ferror(stdin)) {
      std::fprintf(stderr, "kro-host: standard input: %s\n", std::strerror(errno));
      return false;
    }
    return true;
  }
  if (argument.rfind("env:", 0) == 0) {
    const char* value = std::getenv(argument.c_str() + 4);
    if (value == nullptr) {
      std::fprintf(stderr, "kro-host: the environment variable %s is not set\n",
                   VisibleText(argument.substr(4)).c_str());
      return false;
    }
    *out = value;
    return true;
  }
  *out = argument;
  return true;
}

// What the module takes of an encrypted part: iteration counts from 1 to
// kIterationCap, and at most kDerivationCap derivation rounds per file
// summed over the key and IV derivations (two per encrypted part).
constexpr int64_t kIterationCap = 1000000;
constexpr int64_t kDerivationCap = 10000000;

// One line of kro-host's message on standard error.
std::string Said(const std::string& line) { return "kro-host: " + line + "\n"; }

// After a refused decryption, the lines that explain it: each encrypted part
// of the file with its scheme and iteration count, marked as the module takes
// it, then every cause the file shows. The password is blamed only when the
// file shows none, and where the file cannot be read the possible causes are
// listed. Built whole before any of it is written: memory that runs out on
// the way leaves the out-of-memory message alone.
std::string DecryptFailureText(const std::string& fileBytes) {
  const std::vector<P12Scheme> schemes = ReadP12Schemes(fileBytes);
  if (schemes.empty()) {
    return Said("the file's encryption schemes could not be read; possible causes: a wrong "
                "password, an encryption scheme, an iteration count or a layout the module "
                "does not read");
  }
  std::string text;
  bool unread = false;
  bool outsideCap = false;
  bool unknownCount = false;
  bool keyWithId = false;
  uint64_t rounds = 0;
  for (const P12Scheme& s : schemes) {
    const bool keyBag = s.part == "shrouded key bag";
    std::string scheme = s.oid;
    if (!s.name.empty()) scheme += " (" + s.name + ")";
    if (!s.details.empty()) scheme += " with " + s.details;
    if (!s.iterationText.empty()) scheme += ", " + s.iterationText;
    std::string verdict = "read by the module";
    if (!s.moduleReads) {
      verdict = "not read by the module";
      unread = true;
    } else if (s.iterations < 0) {
      verdict = "iteration count not readable";
      unknownCount = true;
    } else if (s.iterations < 1 || s.iterations > kIterationCap) {
      verdict = "iteration count outside the module's 1 to 1,000,000";
      outsideCap = true;
    } else if (keyBag && !s.hasLocalKeyId) {
      verdict = "no local key identifier: not read by the module";
    } else {
      rounds += 2 * static_cast<uint64_t>(s.iterations);
    }
    keyWithId = keyWithId || (keyBag && s.hasLocalKeyId);
    std::string part = s.part;
    part.resize(std::max<size_t>(part.size(), 16), ' ');
    text += Said(part + " " + scheme + ": " + verdict);
  }
  std::vector<std::string> causes;
  if (unread) causes.push_back("the module does not read a scheme of this file");
  if (outsideCap) {
    causes.push_back("an iteration count is above the module's limit of 1,000,000 (or below 1)");
  }
  if (rounds > static_cast<uint64_t>(kDerivationCap)) {
    causes.push_back("the iteration counts add up to " + std::to_string(rounds) +
                     " derivation rounds (two per encrypted part), above the module's limit "
                     "of 10,000,000 per file");
  }
  if (!keyWithId) {
    causes.push_back("no shrouded key bag in the file's unencrypted part carries a local key "
                     "identifier; the module reads keys only from such bags");
  }
  if (causes.empty() && unknownCount) {
    causes.push_back("possible causes: a wrong password, or an iteration count the module "
                     "does not take");
  }
  if (causes.empty()) causes.push_back("the module reads these schemes: the password is wrong");
  for (const std::string& cause : causes) text += Said(cause);
  return text;
}

void WipeAndFree(void* bytes, int32_t length) {
  if (bytes != nullptr && length > 0) std::memset(bytes, 0, static_cast<size_t>(length));
  std::free(bytes);
}

// The keys the module handed out, wiped and freed however the command ends.
struct HeldKeys {
  ByteStringList* keys = nullptr;
  int32_t count = 0;
  HeldKeys() = default;
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
  ~HeldKeys() {
    for (int32_t k = 0; keys != nullptr && k < count; ++k) {
      for (int32_t i = 0; keys[k].items != nullptr && i < keys[k].count; ++i) {
        WipeAndFree(keys[k].items[i].bytes, keys[k].items[i].length);
      }
      std::free(keys[k].items);
    }
    std::free(keys);
  }
};

// Wipes a password's text however the command ends.
struct WipedText {
  std::string text;
  WipedText() = default;
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { Wipe(); }
  void Wipe() { std::memset(text.data(), 0, text.size()); }
};

void PrintKey(int32_t number, const ByteStringList& key) {
  std::printf("key %d\n", number);
  if (key.count != static_cast<int32_t>(p12::kKeyItems)) return;
  std::printf("  algorithm    %s\n", Item(key.items[p12::kKeyItemAlgorithm]).c_str());
  std::printf("  local key id %s\n",
              Krnl::HexText(Item(key.items[p12::kKeyItemLocalKeyId])).c_str());
  std::printf("  key usage    %s\n", Item(key.items[p12::kKeyItemKeyUsage]).c_str());
  WipedText pkcs8;
  pkcs8.text = Item(key.items[p12::kKeyItemPrivateKeyInfo]);
  PrintPem("PRIVATE KEY", pkcs8.text);
  const std::string cert = Item(key.items[p12::kKeyItemCertificate]);
  if (!cert.empty()) PrintPem("CERTIFICATE", cert);
}

}  // namespace

int P12Command(int argc, char** argv) {
  DecoderCommandInput in;
  static const std::string kUsage =
      "usage: kro-host p12 [--module PATH] FILE PASSWORD\n"
      "  FILE     a PKCS#12 file (DER; \"-\": standard input)\n"
      "  PASSWORD the password; \"-\" reads it as one line from standard input\n"
      "           (asked for on the terminal, not shown, when that is a terminal),\n"
      "           \"env:NAME\" takes it from the environment variable NAME\n"
      "           (FILE and PASSWORD cannot both be \"-\")\n"
      "  --module the PKCS#12 module (default: " +
      LoadedDecoder::DefaultModulePath(Krnl::kPkcs12Contract) + ")\n"
      "An empty password is tried in both forms: 00 00 and no octets.\n"
      "When decryption fails, the encryption schemes and iteration counts (of PBES2,\n"
      "PBKDF2's) of the file's encrypted parts are listed on standard error, each\n"
      "marked as read or not read by the module, with the causes the file shows.\n"
      "An iteration count is listed with the value its INTEGER holds, in decimal and\n"
      "with its sign; a value of more than 256 octets by its length, its octets\n"
      "counted without redundant sign octets (2048 in an INTEGER of 300 octets is\n"
      "listed as \"2048 iterations\", 2^2048 in one of 267 octets as \"an iteration\n"
      "count of 257 octets\").\n";
  {
    // Both from standard input cannot be: refuse before reading either.
    int operands = 0;
    bool bothStdin = true;
    bool envWithoutName = false;
    for (int i = 0; i < argc; ++i) {
      if (std::strcmp(argv[i], "--module") == 0) {
        ++i;
        continue;
      }
      ++operands;
      bothStdin = bothStdin && std::strcmp(argv[i], "-") == 0;
      if (operands == 2) envWithoutName = std::strcmp(argv[i], "env:") == 0;
    }
    if (operands == 2 && !AsksForHelp(argc, argv)) {
      if (bothStdin) {
        return UsageError(kUsage, "FILE and PASSWORD cannot both come from standard input");
      }
      // "env:" alone names no variable to take the password from.
      if (envWithoutName) {
        return UsageError(kUsage, "env: needs the name of an environment variable");
      }
    }
  }
  if (const int code = PrepareDecoderCommand(Krnl::kPkcs12Contract, argc, argv, 2, kUsage, &in);
      code != kPrepared) {
    return code;
  }
  WipedText passwordText;
  if (!TakePassword(in.operands[1], in.operands[0], &passwordText.text)) return 1;
  const std::string& bytes = in.fileBytes;
  const LoadedDecoder& module = *in.module;
  // A module's KRO_E_NO_MEMORY is thrown (LoadedDecoder::Call): every status
  // below is the module's answer to the file and the password.
  int32_t loaded = -1;
  kroStatus status =
      module.Call<p12::P12LoadFn>(p12::kSlotLoad, bytes.data(), in.fileLength, &loaded);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: P12Load: %s\n", StatusName(status).c_str());
    return 1;
  }
  const HeldHandle handle(module, p12::kSlotRelease, loaded);
  WipedText password;
  password.text = BmpPassword(passwordText.text.c_str());
  int32_t passwordLength = 0;
  if (!ModuleLength(password.text.size(), &passwordLength)) {
    std::fprintf(stderr, "kro-host: the password is longer than a module takes\n");
    return 1;
  }
  status = module.Call<p12::P12DecodeFn>(p12::kSlotDecode, handle.get(), password.text.data(),
                                         passwordLength);
  password.Wipe();
  // The empty password has two forms: the BMPString's terminator alone
  // (00 00, as above) and no octets at all, which other writers use.
  if (status == KRO_E_DECRYPT && passwordText.text.empty()) {
    status = module.Call<p12::P12DecodeFn>(p12::kSlotDecode, handle.get(), "", 0);
  }
  passwordText.Wipe();
  if (status != KRO_OK) {
    std::string message = Said("P12Decode: " + StatusName(status));
    if (status == KRO_E_DECRYPT) message += DecryptFailureText(bytes);
    std::fputs(message.c_str(), stderr);
    return 1;
  }
  // Both lists are taken before anything is printed: a failure in either
  // leaves no part of an answer.
  HeldKeys keys;
  const kroStatus keysStatus = module.Call<p12::P12GetKeysFn>(p12::kSlotGetKeys, handle.get(),
                                                              &keys.keys, &keys.count);
  ByteString* certList = nullptr;
  int32_t certCount = 0;
  const kroStatus certsStatus = module.Call<p12::P12ListFn>(
      p12::kSlotGetUnpairedCerts, handle.get(), &certList, &certCount);
  const std::vector<std::string> certs = TakeByteStrings(certList, certCount);
  std::printf("keys: %d (%s)\n", keys.count, StatusName(keysStatus).c_str());
  for (int32_t k = 0; k < keys.count; ++k) PrintKey(k + 1, keys.keys[k]);
  std::printf("unpaired certificates: %d (%s)\n", certCount, StatusName(certsStatus).c_str());
  for (const std::string& cert : certs) PrintPem("CERTIFICATE", cert);
  return 0;
}

}  // namespace krohost
