/*
 * Builds a time-stamp request for a file. The file is hashed with SHA-256 piece by piece, then the
 * digest and the SHA-256 OID are passed as input pairs to the module's create slot. The DER read
 * from the created request is written to standard output. Guards hold the request handle and the
 * DER buffer, so each return after they are taken releases them.
 */
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/cert_reader.h"
#include "host/command_file.h"
#include "host/decoder_commands.h"
#include "host/loaded_decoder.h"
#include "host/module_buffers.h"
#include "modules/tsp_request/facet/tsp_request_slots.h"

namespace krohost {

int TspRequestCommand(int argc, char** argv) {
  DecoderCommandInput in;
  static const std::string kUsage =
      "usage: kro-host tsp-request [--module PATH] FILE\n"
      "  writes the DER of a time-stamp request for the SHA-256 digest of FILE\n"
      "  (\"-\": standard input) to standard output\n"
      "  --module the time-stamp request module (default: " +
      LoadedDecoder::DefaultModulePath(Krnl::kTspRequestContract) + ")\n";
  // Any code but kPrepared is returned as the exit code; one operand, FILE, is expected.
  if (const int code = PrepareDecoderCommand(Krnl::kTspRequestContract, argc, argv, 1, kUsage,
                                             &in, DecoderFile::kLeftToCommand);
      code != kPrepared) {
    return code;
  }
  const auto& module = in.module;
  // Hashed as it is read: the file is never held whole.
  CryptoPP::SHA256 hash;
  const bool read = ReadCommandFileInPieces(
      in.operands[0], kAnySize, [&hash](const char* piece, size_t n) {
        hash.Update(reinterpret_cast<const CryptoPP::byte*>(piece), n);
      });
  // A failed read exits with 1 before anything is passed to the module.
  if (!read) return 1;
  std::string digest(CryptoPP::SHA256::DIGESTSIZE, '\0');
  hash.Final(reinterpret_cast<CryptoPP::byte*>(digest.data()));
  // The dotted OID of SHA-256, passed as text.
  static const char kSha256[] = "2.16.840.1.101.3.4.2.1";
  TspInputPair pairs[tsp::kInputFields] = {};
  // Each pair is a length and a pointer: 22 characters for the OID, 32 octets for the digest. The
  // other fields stay zeroed.
  pairs[tsp::kFieldHashAlgorithm] = {static_cast<int32_t>(std::strlen(kSha256)), kSha256};
  pairs[tsp::kFieldHashedMessage] = {static_cast<int32_t>(digest.size()), digest.data()};
  const TimeStampReqInput input{0, pairs};
  // A module's KRO_E_NO_MEMORY is thrown (LoadedDecoder::Call).
  int32_t created = -1;
  kroStatus status = module->Call<tsp::TspReqCreateFn>(tsp::kSlotCreate, &input, &created);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: TspReqCreate: %s\n", StatusName(status).c_str());
    return 1;
  }
  // Taken right after creation, so the request is released through kSlotRelease on every later
  // return.
  const HeldHandle handle(*module, tsp::kSlotRelease, created);
  char* der = nullptr;
  int32_t length = 0;
  status = module->Call<tsp::TspReqGetDerFn>(tsp::kSlotGetDer, handle.get(), &der, &length);
  // Held before the status is checked, so whatever `der` holds is also handed back when GetDer
  // fails.
  const HeldBuffer held(der);
  if (status != KRO_OK) {
    std::fprintf(stderr, "kro-host: TspReqGetDer: %s\n", StatusName(status).c_str());
    return 1;
  }
  const size_t written = std::fwrite(der, 1, static_cast<size_t>(length), stdout);
  // Exit 0 only when all `length` octets were written and the flush succeeded.
  return written == static_cast<size_t>(length) && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace krohost
