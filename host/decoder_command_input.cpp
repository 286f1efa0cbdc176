/*
 * Does the argument work that the decoder commands share, in this order: help, an optional leading
 * --module PATH, the option check, the operand count, reading FILE when asked, then loading the
 * module. Usage errors are therefore reported before any file or module work is done.
 */
#include <cstdio>
#include <cstring>

#include "host/command_file.h"
#include "host/command_options.h"
#include "host/command_usage.h"
#include "host/decoder_commands.h"
#include "host/module_length.h"
#include "host/visible_text.h"

namespace krohost {

int PrepareDecoderCommand(const Krnl::DecoderContract& layout, int argc, char** argv,
                          size_t operands, const std::string& usage, DecoderCommandInput* input,
                          DecoderFile file) {
  if (AsksForHelp(argc, argv)) return ShowHelp(usage);
  std::string modulePath = LoadedDecoder::DefaultModulePath(layout);
  if (argc >= 1 && std::strcmp(argv[0], "--module") == 0) {
    if (argc < 2) return MissingValue(usage, argv[0]);
    modulePath = argv[1];
    argc -= 2;
    argv += 2;
  }
  // Operands after FILE (a password) may start with "-".
  for (int i = 0; i < argc; ++i) {
    // Extra arguments beyond the expected count are reported as unknown options when they look
    // like one, before the count check would call them a usage error.
    if ((i == 0 || static_cast<size_t>(i) >= operands) && IsOption(argv[i])) {
      return UnknownOption(usage, argv[i]);
    }
  }
  if (argc < 0 || static_cast<size_t>(argc) != operands || operands == 0) {
    return UsageError(usage);
  }
  input->operands.assign(argv, argv + argc);
  if (file == DecoderFile::kRead &&
      (!ReadCommandFile(input->operands[0], &input->fileBytes, kModuleInputLimit) ||
       !ModuleLength(input->fileBytes.size(), &input->fileLength))) {
    // Nothing is printed here; only the exit code is given.
    return 1;
  }
  std::string error;
  input->module = LoadedDecoder::Load(layout, modulePath, &error);
  if (!input->module) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return 1;
  }
  return kPrepared;
}

}  // namespace krohost
