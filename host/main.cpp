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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/cert_command.h"
#include "host/decoder_module.h"
#include "host/module_library.h"
#include "host/oid_command.h"
#include "host/registry_view.h"
#include "host/terminal_command.h"
#include "kernel/runtime/thread_binding.h"
#include "platform/threads/thread_registry.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kro-host load MODULE [EXPORT...]\n"
               "       kro-host decoder MODULE [PREFIX [WORD SLOTS]]\n"
               "       kro-host cert [--module PATH] [--fields] FILE\n"
               "       kro-host readers [--module PATH]\n"
               "       kro-host watch [--module PATH]\n"
               "       kro-host apdu [--module PATH] READER HEX\n"
               "       kro-host oid [--module PATH] COMMAND ARG...\n");
  return 2;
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
  if (argc == 3) return Usage();
  const std::string path = argv[0];
  std::string prefix = argc >= 2 ? argv[1] : krohost::DecoderModule::PrefixForFile(path);
  if (prefix.empty()) {
    std::fprintf(stderr, "kro-host: %s is not a known decoder module: give its export prefix\n",
                 path.c_str());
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
                 prefix.c_str());
    return 2;
  }

  std::string error;
  auto module = krohost::DecoderModule::Load(path, prefix, &error);
  if (!module) {
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return 1;
  }
  std::string provider;
  std::string format;
  const kroStatus providerStatus = module->Provider(&provider);
  const kroStatus formatStatus = module->Format(&format);
  std::printf("module   %s\nprefix   %s\n", path.c_str(), prefix.c_str());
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
  std::string error;
  auto module = krohost::ModuleLibrary::Load(argv[0], &error);
  if (!module) {
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return 1;
  }
  int missing = 0;
  for (int i = 1; i < argc; ++i) {
    const bool found = module->Bind(argv[i]) != nullptr;
    std::printf("export %-32s %s\n", argv[i], found ? "bound" : "missing");
    missing += found ? 0 : 1;
  }
  std::printf("thread registry of the process:\n");
  for (const auto& n : krohost::SnapshotRegistry(BoundThreadRoot())) {
    std::printf("  seq %d thread %d start %d run %d%s\n", n.seq, n.threadId, n.startState,
                n.runState, n.isMain ? " (main)" : "");
  }
  return missing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The host's own thread becomes the registry's main node before any module
  // is loaded, so every module joins this registry.
  FindCurrentThreadNode();
  if (argc >= 3 && std::strcmp(argv[1], "load") == 0) return LoadCommand(argc - 2, argv + 2);
  if (argc >= 3 && argc <= 6 && std::strcmp(argv[1], "decoder") == 0) {
    return DecoderCommand(argc - 2, argv + 2);
  }
  if (argc >= 3 && std::strcmp(argv[1], "cert") == 0) {
    return krohost::CertCommand(argc - 2, argv + 2);
  }
  if (argc >= 2 && std::strcmp(argv[1], "oid") == 0) return krohost::OidCommand(argc - 2, argv + 2);
  if (argc >= 2) {
    int result = -1;
    if (std::strcmp(argv[1], "readers") == 0) result = krohost::ReadersCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "watch") == 0) result = krohost::WatchCommand(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "apdu") == 0) result = krohost::ApduCommand(argc - 2, argv + 2);
    if (result >= 0 && result != 2) return result;
  }
  return Usage();
}
