// kro-host commands for the PKCS#12 reader, the time-stamp request builder
// and the stream type matcher. argv holds the arguments after the command's
// name. Exit code 0, 1 when the file cannot be read or the module refuses
// the input (the status is printed), 2 for a usage error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/loaded_decoder.h"
#include "kernel/contract/decoder_contract.h"

namespace krohost {

// kro-host p12 [--module PATH] FILE PASSWORD: the keys and certificates of a
// PKCS#12 file, the password handed to the module as a BMPString with its
// 00 00 terminator; keys and certificates are printed as PEM. PASSWORD "-"
// reads the password's line from standard input, "env:NAME" takes it from
// the environment variable NAME.
int P12Command(int argc, char** argv);

// kro-host tsp-request [--module PATH] FILE: a time-stamp request (SHA-256 of
// the file, no policy, no nonce, no certReq: openssl ts -query's defaults
// with -no_nonce) written to standard output as DER.
int TspRequestCommand(int argc, char** argv);

// kro-host sniff [--module PATH] FILE: the stream type code and its name.
int SniffCommand(int argc, char** argv);

// What a decoder command starts from: the module loaded and initialised, the
// operands after "[--module PATH]", and the bytes of the first (a file)
// unless the command reads it itself, with their count as the module takes it.
struct DecoderCommandInput {
  std::unique_ptr<LoadedDecoder> module;
  std::vector<std::string> operands;
  std::string fileBytes;
  int32_t fileLength = 0;
};

// Whether PrepareDecoderCommand reads FILE (whole, at most kModuleInputLimit
// bytes: the module takes it in one piece) or leaves it to the command.
enum class DecoderFile { kRead, kLeftToCommand };

// PrepareDecoderCommand's answer when the command goes on.
inline constexpr int kPrepared = -1;

// Reads "[--module PATH] FILE ..." with exactly `operands` operands, the
// module defaulting to the one beside the host; FILE "-" is standard input.
// kPrepared with `input` filled, or the exit code: 0 after --help (`usage`
// on standard output), 2 for a usage error (`usage` shown), 1 for a file
// that cannot be read or is larger than the module takes, or a module that
// does not load.
int PrepareDecoderCommand(const Krnl::DecoderContract& layout, int argc, char** argv,
                          size_t operands, const std::string& usage, DecoderCommandInput* input,
                          DecoderFile file = DecoderFile::kRead);

}  // namespace krohost
