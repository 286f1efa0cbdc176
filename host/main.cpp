// kro-host: loads the system's modules as the client's kernel would and
// drives them from the command line.
//
//   kro-host load MODULE [EXPORT...]   load a module, bind the named exports
//                                      and show the process's thread registry
//   kro-host decoder MODULE [PREFIX [WORD SLOTS]]
//                                      load a decoder module, identify it, call
//                                      its Init and show its FacetTable; the
//                                      seven decoder modules are known by file
//                                      name, others need their export prefix
//                                      and their table's FacetBlock word and
//                                      slot count
//   kro-host cert [--module PATH] [--fields] FILE
//                                      decode a certificate file (DER, PEM or
//                                      Base64) through the certificate module
//                                      and print its <Certificate> XML, or with
//                                      --fields the field query answers
//   kro-host p12 [--module PATH] FILE PASSWORD
//                                      the keys and certificates of a PKCS#12
//                                      file, printed as PEM
//   kro-host tsp-request [--module PATH] FILE
//                                      a time-stamp request for the file's
//                                      SHA-256 digest, DER on standard output
//   kro-host sniff [--module PATH] FILE
//                                      the file's stream type code and name
//   kro-host ocsp [--module PATH] [--cert-module PATH] [--fields] FILE
//                                      decode an OCSP response and print its
//                                      <OCSPResponse> XML, the embedded
//                                      certificate rendered through the
//                                      certificate module, or the query answers
//   kro-host ocsp-request CERT ISSUER [SIGNER KEY]
//                                      write the DER of an OCSP request for
//                                      CERT, signed when SIGNER and KEY are given
//   kro-host crl [--module PATH] [--fields | --serial HEX [--issuer TEXT] |
//                --cert CERT] FILE
//                                      decode a CRL file (DER, PEM or Base64)
//                                      through the CRL module and print its
//                                      <CRL> XML with every entry, its field
//                                      answers, or whether a serial (or the
//                                      certificate CERT) is revoked
//   kro-host oid [--module PATH] COMMAND ARG...
//                                      ask the OID registry: name and provider
//                                      of an OID, an algorithm URI's OID and
//                                      back, dotted text to DER and back
//   kro-host readers [--module PATH]    list the card readers the terminal
//                                      module sees
//   kro-host watch [--module PATH]      print reader and card events as they
//                                      happen, until interrupted
//   kro-host apdu [--module PATH] READER HEX
//                                      connect to the card in READER and send
//                                      one APDU given as hex text
//   kro-host --version | --help | COMMAND --help
//
// FILE "-" reads standard input. Exit codes: 0, 1 for a failure (a file that
// cannot be read, a module that refuses, output that could not be written,
// memory that ran out), 2 for a usage error; crl --serial and --cert exit 3
// for a revoked serial.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "host/cert_command.h"
#include "host/command_usage.h"
#include "host/crl_command.h"
#include "host/decoder_commands.h"
#include "host/decoder_module.h"
#include "host/module_library.h"
#include "host/ocsp_command.h"
#include "host/oid_command.h"
#include "host/registry_view.h"
#include "host/standard_output.h"
#include "host/terminal_command.h"
#include "host/visible_text.h"
#include "kernel/runtime/error_record.h"
#include "kernel/runtime/thread_binding.h"
#include "platform/threads/thread_registry.h"

namespace {

constexpr const char* kUsage =
    "usage: kro-host load MODULE [EXPORT...]\n"
    "       kro-host decoder MODULE [PREFIX [WORD SLOTS]]\n"
    "       kro-host cert [--module PATH] [--fields] FILE\n"
    "       kro-host p12 [--module PATH] FILE PASSWORD\n"
    "       kro-host tsp-request [--module PATH] FILE\n"
    "       kro-host sniff [--module PATH] FILE\n"
    "       kro-host readers [--module PATH]\n"
    "       kro-host watch [--module PATH]\n"
    "       kro-host apdu [--module PATH] READER HEX\n"
    "       kro-host ocsp [--module PATH] [--cert-module PATH] [--fields] FILE\n"
    "       kro-host ocsp-request CERT ISSUER [SIGNER KEY]\n"
    "       kro-host crl [--module PATH] [--fields | --serial HEX [--issuer TEXT] |\n"
    "                    --cert CERT] FILE\n"
    "       kro-host oid [--module PATH] COMMAND ARG...\n"
    "       kro-host --version\n"
    "A FILE of \"-\" is read from standard input. COMMAND --help explains a command.\n";

constexpr const char* kLoadUsage =
    "usage: kro-host load MODULE [EXPORT...]\n"
    "  loads MODULE (a path, or a file name in the build's modules folder), binds\n"
    "  the named exports and shows the process's thread registry\n";

constexpr const char* kDecoderUsage =
    "usage: kro-host decoder MODULE [PREFIX [WORD SLOTS]]\n"
    "  loads a decoder module (a path, or a file name in the build's modules\n"
    "  folder), identifies it, calls its Init and shows its FacetTable; the seven\n"
    "  decoder modules are known by file name, others need their export PREFIX\n"
    "  and their table's FacetBlock WORD and SLOTS count\n";

// A bare file name ("kroX509Reader.so") names the module in the build's
// modules folder when it lies there; paths are taken as given.
std::string ModuleArgument(const std::string& argument) {
  if (argument.find('/') != std::string::npos) return argument;
  const std::string beside = krohost::ModulePathBesideHost(argument);
  return access(beside.c_str(), F_OK) == 0 ? beside : argument;
}

bool ParseCount(const char* text, size_t* out) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || value > 100000) return false;
  *out = static_cast<size_t>(value);
  return true;
}

const char* SlotName(const krohost::DecoderModule& m, Krnl::HostWord word) {
  if (word == reinterpret_cast<Krnl::HostWord>(m.init)) return "Init";
  if (word == reinterpret_cast<Krnl::HostWord>(m.getProvider)) return "GetProvider";
  if (word == reinterpret_cast<Krnl::HostWord>(m.getFormat)) return "GetFormat";
  if (word == reinterpret_cast<Krnl::HostWord>(&krohost::HostSlotNotProvided)) return "(host)";
  return "";
}

int DecoderCommand(int argc, char** argv) {
  if (krohost::AsksForHelp(argc, argv)) return krohost::ShowHelp(kDecoderUsage);
  if (argc >= 1 && krohost::IsOption(argv[0])) {
    return krohost::UnknownOption(kDecoderUsage, argv[0]);
  }
  if (argc < 1 || argc == 3 || argc > 4) return krohost::UsageError(kDecoderUsage);
  const std::string path = ModuleArgument(argv[0]);
  std::string prefix = argc >= 2 ? argv[1] : krohost::DecoderModule::PrefixForFile(path);
  if (prefix.empty()) {
    std::fprintf(stderr, "kro-host: %s is not a known decoder module: give its export prefix\n",
                 krohost::VisibleText(path).c_str());
    return 2;
  }
  Krnl::DecoderContract layout{};
  if (const Krnl::DecoderContract* known = Krnl::FindDecoderContract(prefix.c_str());
      known != nullptr && argc < 4) {
    layout = *known;
  } else if (argc == 4) {
    layout = Krnl::DecoderContract{"", "", "", "", 0, 0,
                                   Krnl::DecoderInitForm::kTableThroughInitFacet,
                                   Krnl::kNoHostSlot};
    if (!ParseCount(argv[2], &layout.tableWord) || !ParseCount(argv[3], &layout.slotCount) ||
        layout.slotCount < Krnl::kFirstModuleSlot ||
        layout.tableWord + layout.slotCount > Krnl::kFacetBlockWords) {
      std::fprintf(stderr, "kro-host: the table must lie inside the FacetBlock (%zu words)\n",
                   Krnl::kFacetBlockWords);
      return 2;
    }
  } else {
    std::fprintf(stderr, "kro-host: %s is not a known prefix: give WORD and SLOTS\n",
                 krohost::VisibleText(prefix).c_str());
    return 2;
  }

  std::string error;
  auto module = krohost::DecoderModule::Load(path, prefix, &error);
  if (!module) {
    std::fprintf(stderr, "kro-host: %s\n", krohost::VisibleText(error).c_str());
    return 1;
  }
  std::string provider;
  std::string format;
  const kroStatus providerStatus = module->Provider(&provider);
  const kroStatus formatStatus = module->Format(&format);
  std::printf("module   %s\nprefix   %s\n", krohost::VisibleText(path).c_str(),
              krohost::VisibleText(prefix).c_str());
  std::printf("provider %s (0x%08X)\n", provider.c_str(), providerStatus);
  std::printf("format   %s (0x%08X)\n", format.c_str(), formatStatus);
  int problems = (providerStatus == KRO_OK ? 0 : 1) + (formatStatus == KRO_OK ? 0 : 1);
  if (layout.format[0] != '\0' && (provider != layout.provider || format != layout.format)) {
    std::printf("identity differs from the contract: \"%s\" / \"%s\"\n", layout.provider,
                layout.format);
    ++problems;
  }

  krohost::HostRecords records;
  const kroStatus initStatus = module->Init(records, layout);
  std::printf("init     0x%08X\n", initStatus);
  if (initStatus != KRO_OK) return 1;
  if (layout.form == Krnl::DecoderInitForm::kFacetBlockWordOnly) {
    std::printf("table    host's own table, %zu slots\n", layout.slotCount);
  } else {
    std::printf("table    FacetBlock word %zu (byte %zu), %zu slots\n", layout.tableWord,
                layout.tableWord * 4, layout.slotCount);
  }
  Krnl::FacetTable* table = krohost::DecoderModule::Table(records, layout);
  for (size_t slot = 0; slot < layout.slotCount; ++slot) {
    if (table[slot] == nullptr) {
      std::printf("slot %2zu  (empty)\n", slot);
      ++problems;
    } else {
      std::printf("slot %2zu  %p %s\n", slot, table[slot], SlotName(*module, table[slot]));
    }
  }
  return problems == 0 ? 0 : 1;
}

int LoadCommand(int argc, char** argv) {
  if (krohost::AsksForHelp(argc, argv)) return krohost::ShowHelp(kLoadUsage);
  if (argc >= 1 && krohost::IsOption(argv[0])) return krohost::UnknownOption(kLoadUsage, argv[0]);
  if (argc < 1) return krohost::UsageError(kLoadUsage);
  std::string error;
  auto module = krohost::ModuleLibrary::Load(ModuleArgument(argv[0]), &error);
  if (!module) {
    std::fprintf(stderr, "kro-host: %s\n", krohost::VisibleText(error).c_str());
    return 1;
  }
  int missing = 0;
  for (int i = 1; i < argc; ++i) {
    const bool found = module->Bind(argv[i]) != nullptr;
    std::printf("export %-32s %s\n", krohost::VisibleText(argv[i]).c_str(),
                found ? "bound" : "missing");
    missing += found ? 0 : 1;
  }
  std::printf("thread registry of the process:\n");
  for (const auto& n : krohost::SnapshotRegistry(BoundThreadRoot())) {
    std::printf("  seq %d thread %d start %d run %d%s\n", n.seq, n.threadId, n.startState,
                n.runState, n.isMain ? " (main)" : "");
  }
  return missing == 0 ? 0 : 1;
}

int RunCommand(int argc, char** argv) {
  if (argc < 2) return krohost::UsageError(kUsage);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") return krohost::ShowHelp(kUsage);
  if (command == "--version") {
    std::printf("kro-host %s\n", KRO_HOST_VERSION);
    return 0;
  }
  struct Command {
    const char* name;
    int (*run)(int, char**);
  };
  static constexpr Command kCommands[] = {
      {"load", &LoadCommand},
      {"decoder", &DecoderCommand},
      {"cert", &krohost::CertCommand},
      {"p12", &krohost::P12Command},
      {"tsp-request", &krohost::TspRequestCommand},
      {"sniff", &krohost::SniffCommand},
      {"ocsp", &krohost::OcspCommand},
      {"ocsp-request", &krohost::OcspRequestCommand},
      {"crl", &krohost::CrlCommand},
      {"oid", &krohost::OidCommand},
      {"readers", &krohost::ReadersCommand},
      {"watch", &krohost::WatchCommand},
      {"apdu", &krohost::ApduCommand},
  };
  for (const Command& c : kCommands) {
    if (command == c.name) return c.run(argc - 2, argv + 2);
  }
  if (krohost::IsOption(command)) return krohost::UnknownOption(kUsage, command);
  return krohost::UsageError(kUsage, "unknown command " + krohost::VisibleText(command));
}

// Makes the calling thread the registry's main node: 0, or the exit code of
// a process whose modules would find no main thread. The node's two events
// are the only allocations, so ENOMEM is out of memory; the C library's
// refusal of an event's mutex or condition is told with its reason.
int RegisterMainThread() {
  if (FindCurrentThreadNode() != nullptr) return 0;
  const int error = GetThreadErrorRecord()->errnoValue;
  if (error == ENOMEM) return krohost::OutOfMemory();
  std::fprintf(stderr, "kro-host: the main thread cannot be registered%s%s\n",
               error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A failed allocation anywhere in the host, or a module's KRO_E_NO_MEMORY
  // (the readers throw it on as std::bad_alloc), ends the command with a
  // message, never with std::terminate.
  try {
    // The host's own thread becomes the registry's main node before any
    // module is loaded, so every module joins this registry.
    if (const int code = RegisterMainThread(); code != 0) return code;
    // Whatever the command, output that did not reach its file is a failure.
    krohost::WatchStandardOutput();
    return krohost::FinishStandardOutput(RunCommand(argc, argv));
  } catch (const std::bad_alloc&) {
    return krohost::OutOfMemory();
  }
}
