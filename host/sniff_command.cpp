/*
 * Runs the sniff command: once the shared preparation has the type matcher module and the file's
 * bytes, the bytes go to the module's load slot and the loaded handle to its match slot. The
 * resulting stream type code is printed in hex beside the name StreamTypeName gives it.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "host/cert_reader.h"
#include "host/decoder_commands.h"
#include "host/loaded_decoder.h"
#include "modules/type_matcher/facet/type_matcher_slots.h"

namespace krohost {

namespace {

// The name of a stream type code, flags of signed data included.
std::string StreamTypeName(uint32_t code) {
  // Codes named whole; 0x72 is not among them, so it falls through to the signed-data naming below
  // with no flags.
  switch (code) {
    case 0: return "unknown";
    case 1: return "DER that does not parse";
    case 0x71: return "CMS data";
    case 0x73: return "CMS enveloped data";
    case 0x74: return "CMS signed and enveloped data";
    case 0x75: return "CMS digested data";
    case 0x76: return "CMS encrypted data";
    case 0x81: return "PKCS#12";
    case 0x105: return "card-verifiable certificate";
    case 0x1001: return "text";
    case 0x1002: return "ZIP archive";
    case 0x1003: return "TIFF image";
    case 0x1004: return "PDF document";
    case 0x1005: return "XML document";
    case 0x1006: return "UTF-8 text";
    default: break;
  }
  // Signed data is any code whose low octet is 72, with its higher bits added as flags in table
  // order: 0x20100072 gives "CMS signed data, time-stamp token, TSTInfo". Any other unlisted code
  // is unknown.
  if ((code & 0xFF) != 0x72) return "unknown";
  std::string name = "CMS signed data";
  struct Flag {
    uint32_t bit;
    const char* text;
  };
  static constexpr Flag kFlags[] = {
      {0x2000000, "text content"},       {0x4000000, "TIFF content"},
      {0x8000000, "PDF content"},        {0x10000, "XML content"},
      {0x20000, "UTF-8 content"},        {0x400000, "encapsulated data"},
      {0x800000, "other content or trust list"},
      {0x100000, "time-stamp token"},    {0x20000000, "TSTInfo"},
      {0x200000, "content time-stamp"},  {0x1000000, "security object"},
  };
  for (const Flag& f : kFlags) {
    if ((code & f.bit) != 0) name += std::string(", ") + f.text;
  }
  return name;
}

}  // namespace

int SniffCommand(int argc, char** argv) {
  DecoderCommandInput in;
  static const std::string kUsage =
      "usage: kro-host sniff [--module PATH] FILE\n"
      "  FILE     any file (\"-\": standard input); prints its stream type code and name\n"
      "  --module the type matcher module (default: " +
      LoadedDecoder::DefaultModulePath(Krnl::kTypeMatcherContract) + ")\n";
  // Any result but kPrepared ends the command with that result as its exit code, before the module
  // is called.
  if (const int code =
          PrepareDecoderCommand(Krnl::kTypeMatcherContract, argc, argv, 1, kUsage, &in);
      code != kPrepared) {
    return code;
  }
  const std::string& bytes = in.fileBytes;
  const LoadedDecoder& module = *in.module;
  // A module's KRO_E_NO_MEMORY is thrown (LoadedDecoder::Call).
  int32_t loaded = -1;
  kroStatus status = module.Call<typematch::TypeMatchLoadFn>(typematch::kSlotLoad, bytes.data(),
                                                             in.fileLength, &loaded);
  // A failed load prints the module's status by name and exits 1; no handle exists yet to release.
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: TypeMatchLoad: %s\n", StatusName(status).c_str());
    return 1;
  }
  // The handle is held with the module's release slot from here on, so the failed-match return
  // below needs no release of its own.
  const HeldHandle handle(module, typematch::kSlotRelease, loaded);
  int32_t type = 0;
  status = module.Call<typematch::TypeMatchMatchFn>(typematch::kSlotMatch, handle.get(), &type);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: TypeMatchMatch: %s\n", StatusName(status).c_str());
    return 1;
  }
  // A match of 0x72, say, prints "0x72 CMS signed data".
  std::printf("0x%X %s\n", static_cast<uint32_t>(type),
              StreamTypeName(static_cast<uint32_t>(type)).c_str());
  return 0;
}

}  // namespace krohost
