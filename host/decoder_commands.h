// kro-host commands for the PKCS#12 reader, the time-stamp request builder
// and the stream type matcher. argv holds the arguments after the command's
// name. Exit code 0, 1 when the module refuses the input (the status is
// printed), 2 for a usage error or a file that cannot be read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/loaded_decoder.h"
#include "kernel/contract/decoder_contract.h"

namespace krohost {

// kro-host p12 [--module PATH] FILE PASSWORD: the keys and certificates of a
// PKCS#12 file, the password handed to the module as a BMPString with its
// 00 00 terminator; keys and certificates are printed as PEM.
int P12Command(int argc, char** argv);

// kro-host tsp-request [--module PATH] FILE: a time-stamp request (SHA-256 of
// the file, no policy, no nonce, no certReq: openssl ts -query's defaults
// with -no_nonce) written to standard output as DER.
int TspRequestCommand(int argc, char** argv);

// kro-host sniff [--module PATH] FILE: the stream type code and its name.
int SniffCommand(int argc, char** argv);

// The whole file, or false.
bool ReadWholeFile(const std::string& path, std::string* out);

// What a decoder command starts from: the module loaded and initialised, the
// operands after "[--module PATH]", and the bytes of the first (a file).
struct DecoderCommandInput {
  std::unique_ptr<LoadedDecoder> module;
  std::vector<std::string> operands;
  std::string fileBytes;
};

// Reads "[--module PATH] FILE ..." with exactly `operands` operands, the
// module defaulting to the one beside the host. 0 with `input` filled, or
// the exit code: 2 for a usage error or an unreadable file (`usage` shown),
// 1 when the module does not load.
int PrepareDecoderCommand(const Krnl::DecoderContract& layout, int argc, char** argv,
                          size_t operands, const char* usage, DecoderCommandInput* input);

}  // namespace krohost
