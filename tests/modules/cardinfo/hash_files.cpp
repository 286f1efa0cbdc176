// Adds files to the repository module through its table, with the stand-in
// host, and prints for each: the status, the content hash and the key.
//
//   cardinfo_hash_files MODULE FILE...
//   -> "<status> <hash> <key>" per file, in argument order
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fakes/cardinfo/cardinfo_host.h"
#include "tests/modules/cardinfo/repository_module.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MODULE FILE...\n", argv[0]);
    return 2;
  }
  krofake::CardInfoHost host;
  std::string error;
  auto module = krotest::RepositoryModule::Load(argv[1], &error);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (module->Init(host.hostObject(), host.decoderTable()) != KRO_OK) return 2;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::string hash = "-";
    const kroStatus status = module->AddBytes(bytes, hash);
    std::string key = "-";
    for (const std::string& k : module->Keys()) {
      if (status == KRO_OK && k.size() > hash.size() &&
          k.compare(k.size() - hash.size(), hash.size(), hash) == 0) {
        key = k;
      }
    }
    std::printf("%08x %s %s\n", status, hash.c_str(), key.c_str());
  }
  return 0;
}
