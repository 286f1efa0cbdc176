// kro-host: loads the system's modules as the client's kernel would and
// drives them from the command line.
//
//   kro-host load MODULE [EXPORT...]   load a module, bind the named exports
//                                      and show the process's thread registry
#include <cstdio>
#include <cstring>
#include <string>

#include "host/module_library.h"
#include "host/registry_view.h"
#include "kernel/runtime/thread_binding.h"
#include "platform/threads/thread_registry.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kro-host load MODULE [EXPORT...]\n");
  return 2;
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
  return Usage();
}
