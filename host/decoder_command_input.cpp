#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/decoder_commands.h"

namespace krohost {

bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int PrepareDecoderCommand(const Krnl::DecoderContract& layout, int argc, char** argv,
                          size_t operands, const char* usage, DecoderCommandInput* input) {
  std::string modulePath = LoadedDecoder::DefaultModulePath(layout);
  if (argc >= 2 && std::strcmp(argv[0], "--module") == 0) {
    modulePath = argv[1];
    argc -= 2;
    argv += 2;
  }
  if (argc < 0 || static_cast<size_t>(argc) != operands || operands == 0) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  input->operands.assign(argv, argv + argc);
  if (!ReadWholeFile(input->operands[0], &input->fileBytes)) {
    std::fprintf(stderr, "kro-host: cannot read %s\n", input->operands[0].c_str());
    return 2;
  }
  std::string error;
  input->module = LoadedDecoder::Load(layout, modulePath, &error);
  if (!input->module) {
    std::fprintf(stderr, "kro-host: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace krohost
