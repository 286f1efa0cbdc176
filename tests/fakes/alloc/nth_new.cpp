// Preloaded into a program under test (LD_PRELOAD): the global operator new
// over malloc, counting its calls from the start of main.
//   KRO_FAIL_NEW_AT=N        the Nth call throws std::bad_alloc
//   KRO_FAIL_NEW_ONWARD=1    and so does every call after it
//   KRO_NEW_COUNT_FILE=PATH  the number of calls is written there at exit
// Calls before main (static constructors) are neither counted nor failed:
// a C++ program cannot answer a failure there.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_calls{0};
uint64_t g_failAt = 0;  // 0: never
bool g_onward = false;

using Main = int (*)(int, char**, char**);
Main g_main = nullptr;

int CountingMain(int argc, char** argv, char** env) {
  if (const char* at = std::getenv("KRO_FAIL_NEW_AT")) g_failAt = std::strtoull(at, nullptr, 10);
  if (const char* onward = std::getenv("KRO_FAIL_NEW_ONWARD")) g_onward = onward[0] == '1';
  g_counting = true;
  return g_main(argc, argv, env);
}

void* Allocate(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    const uint64_t call = g_calls.fetch_add(1) + 1;
    if (g_failAt != 0 && (call == g_failAt || (g_onward && call > g_failAt))) {
      throw std::bad_alloc();
    }
  }
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("KRO_NEW_COUNT_FILE");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%llu\n", static_cast<unsigned long long>(g_calls.load()));
    std::fclose(f);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int __libc_start_main(
    Main main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtldFini)(),
    void* stackEnd) {
  using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  g_main = main;
  return real(&CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
