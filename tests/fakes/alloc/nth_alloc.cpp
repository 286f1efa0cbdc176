// Preloaded into a program under test (LD_PRELOAD): the global operator new
// and the C allocator (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign, valloc, pvalloc; strdup and the C library's own
// allocations go through malloc), one count over all their calls from the
// start of main.
//   KRO_FAIL_ALLOC_AT=N        the Nth call fails: operator new calls the new
//                              handler and tries again (a call of its own),
//                              or throws std::bad_alloc when none is set; the
//                              C functions answer NULL (posix_memalign
//                              ENOMEM) with errno ENOMEM
//   KRO_FAIL_ALLOC_ONWARD=1    and so does every call after it
//   KRO_ALLOC_COUNT_FILE=PATH  the number of calls is written there at exit
//   KRO_ALLOC_SERVER=IN,OUT    a fork server: the program stops at main and,
//                              for each line "N ONWARD OUT ERR" read from file
//                              descriptor IN, forks a run of main failing
//                              call N (ONWARD 1: and every one after it) with
//                              standard output and error written to the files
//                              OUT and ERR, and answers its wait status as a
//                              line on OUT; it ends at the end of IN. Each run
//                              starts where a new process's main would, with
//                              the program loaded and its libraries relocated
//                              once for all of them.
// Calls before main (static constructors) are neither counted nor failed:
// a C++ program cannot answer a failure there. realloc to size 0 and free
// are never failed.
//
// The allocator under this one is the next in the lookup order (the C
// library's, or a sanitizer's run time): memory is handed out by it and
// given back to it. While that is being looked up, the lookup's own
// allocations come from a small static arena that is never given back.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);
using AlignedFn = void* (*)(size_t, size_t);
using PosixMemalignFn = int (*)(void**, size_t, size_t);

struct Next {
  MallocFn malloc = nullptr;
  CallocFn calloc = nullptr;
  ReallocFn realloc = nullptr;
  FreeFn free = nullptr;
  AlignedFn alignedAlloc = nullptr;
  PosixMemalignFn posixMemalign = nullptr;
  AlignedFn memalign = nullptr;
  MallocFn valloc = nullptr;
  MallocFn pvalloc = nullptr;
};
Next g_next;
std::atomic<bool> g_resolved{false};
bool g_resolving = false;

// What the lookup itself allocates, before the allocator under it is known.
alignas(64) unsigned char g_arena[64 * 1024];
size_t g_arenaUsed = 0;

bool InArena(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return b >= g_arena && b < g_arena + sizeof(g_arena);
}

void* FromArena(size_t size, size_t alignment) {
  if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
  const size_t at = (g_arenaUsed + alignment - 1) / alignment * alignment;
  if (at > sizeof(g_arena) || size > sizeof(g_arena) - at) return nullptr;
  g_arenaUsed = at + size;
  return g_arena + at;
}

template <typename Fn>
void Find(Fn* out, const char* name) {
  *out = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Looked up on the first call: other libraries' constructors allocate before
// this library's own would run. The first call comes while the program is
// still one thread.
void Resolve() {
  if (g_resolved.load(std::memory_order_acquire)) return;
  g_resolving = true;
  Next next;
  Find(&next.malloc, "malloc");
  Find(&next.calloc, "calloc");
  Find(&next.realloc, "realloc");
  Find(&next.free, "free");
  Find(&next.alignedAlloc, "aligned_alloc");
  Find(&next.posixMemalign, "posix_memalign");
  Find(&next.memalign, "memalign");
  Find(&next.valloc, "valloc");
  Find(&next.pvalloc, "pvalloc");
  if (next.malloc == nullptr || next.calloc == nullptr || next.realloc == nullptr ||
      next.free == nullptr || next.posixMemalign == nullptr || next.memalign == nullptr) {
    static const char kMessage[] = "nth_alloc: the allocator under this one is not found\n";
    fwrite(kMessage, 1, sizeof(kMessage) - 1, stderr);
    _exit(125);
  }
  g_next = next;
  g_resolving = false;
  g_resolved.store(true, std::memory_order_release);
}

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_calls{0};
uint64_t g_failAt = 0;  // 0: never
bool g_onward = false;

// Whether this call fails. Counted only from main on.
bool Fails() {
  if (!g_counting.load(std::memory_order_relaxed)) return false;
  const uint64_t call = g_calls.fetch_add(1) + 1;
  return g_failAt != 0 && (call == g_failAt || (g_onward && call > g_failAt));
}

void* Refused() {
  errno = ENOMEM;
  return nullptr;
}

using Main = int (*)(int, char**, char**);
Main g_main = nullptr;

// The fork server's file descriptors, -1 when there is none.
int g_serverIn = -1;
int g_serverOut = -1;

// One request line (without its newline) read from the server's input into
// `line`; false at the end of the input. Neither stdio nor the allocator is
// used: the server's state is what each run starts from.
bool ReadRequest(char* line, size_t size) {
  static char pending[4096];
  static size_t held = 0;
  for (;;) {
    if (void* end = std::memchr(pending, '\n', held)) {
      const size_t length = static_cast<size_t>(static_cast<char*>(end) - pending);
      if (length >= size) return false;
      std::memcpy(line, pending, length);
      line[length] = '\0';
      held -= length + 1;
      std::memmove(pending, pending + length + 1, held);
      return true;
    }
    if (held == sizeof(pending)) return false;
    const ssize_t got = read(g_serverIn, pending + held, sizeof(pending) - held);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    held += static_cast<size_t>(got);
  }
}

bool Redirect(const char* path, int fd) {
  const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (opened < 0) return false;
  const bool done = dup2(opened, fd) == fd;
  close(opened);
  return done;
}

void Answer(int status) {
  char text[16];
  size_t at = sizeof(text);
  text[--at] = '\n';
  unsigned value = static_cast<unsigned>(status);
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const char* from = text + at;
  size_t left = sizeof(text) - at;
  while (left != 0) {
    const ssize_t put = write(g_serverOut, from, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) _exit(125);
    from += put;
    left -= static_cast<size_t>(put);
  }
}

// Serves requests until the end of the input; returns in each forked run,
// set up to fail its call number, and never in the server.
void Serve() {
  char line[4096];
  while (ReadRequest(line, sizeof(line))) {
    char* rest = line;
    const uint64_t at = std::strtoull(rest, &rest, 10);
    const long onward = std::strtol(rest, &rest, 10);
    while (*rest == ' ') ++rest;
    char* out = rest;
    char* err = std::strchr(out, ' ');
    if (err == nullptr) _exit(125);
    *err++ = '\0';
    const pid_t child = fork();
    if (child < 0) _exit(125);
    if (child == 0) {
      close(g_serverIn);
      close(g_serverOut);
      if (!Redirect(out, STDOUT_FILENO) || !Redirect(err, STDERR_FILENO)) _exit(125);
      g_failAt = at;
      g_onward = onward == 1;
      return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) _exit(125);
    }
    Answer(status);
  }
  _exit(0);
}

int CountingMain(int argc, char** argv, char** env) {
  if (const char* server = std::getenv("KRO_ALLOC_SERVER")) {
    char* rest = nullptr;
    g_serverIn = static_cast<int>(std::strtol(server, &rest, 10));
    g_serverOut = *rest == ',' ? static_cast<int>(std::strtol(rest + 1, nullptr, 10)) : -1;
    if (g_serverIn < 0 || g_serverOut < 0) _exit(125);
    Serve();
  } else {
    if (const char* at = std::getenv("KRO_FAIL_ALLOC_AT")) {
      g_failAt = std::strtoull(at, nullptr, 10);
    }
    if (const char* onward = std::getenv("KRO_FAIL_ALLOC_ONWARD")) g_onward = onward[0] == '1';
  }
  g_counting = true;
  return g_main(argc, argv, env);
}

// As the C++ run time's own operator new: a failed allocation calls the new
// handler, when one is installed, and tries again; without one it throws.
// `alignment` 0: the default.
void* NewBlock(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;
  for (;;) {
    void* p = nullptr;
    if (!Fails()) {
      Resolve();
      p = alignment == 0 ? g_next.malloc(size) : g_next.memalign(alignment, size);
    }
    if (p != nullptr) return p;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

// The nothrow forms: NULL where the others throw.
void* NothrowBlock(std::size_t size, std::size_t alignment) noexcept {
  try {
    return NewBlock(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("KRO_ALLOC_COUNT_FILE");
  if (path == nullptr) return;
  // Counting stops: what fopen allocates here is no call of the program's.
  g_counting = false;
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%llu\n", static_cast<unsigned long long>(g_calls.load()));
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int __libc_start_main(Main main, int argc, char** argv,
                                                             void (*init)(), void (*fini)(),
                                                             void (*rtldFini)(), void* stackEnd) {
  using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  g_main = main;
  return real(&CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

__attribute__((visibility("default"))) void* malloc(size_t size) {
  if (g_resolving) return FromArena(size, 1);
  if (Fails()) return Refused();
  Resolve();
  return g_next.malloc(size);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  if (g_resolving) {
    if (size != 0 && count > SIZE_MAX / size) return Refused();
    return FromArena(count * size, 1);  // the arena is zero and never reused
  }
  if (Fails()) return Refused();
  Resolve();
  return g_next.calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* p, size_t size) {
  if (p != nullptr && InArena(p)) {
    // Never given back; a larger block takes over what the old one held.
    void* moved = malloc(size);
    if (moved != nullptr) {
      const size_t room = static_cast<size_t>(g_arena + sizeof(g_arena) -
                                              static_cast<unsigned char*>(p));
      std::memcpy(moved, p, size < room ? size : room);
    }
    return moved;
  }
  if (g_resolving) return FromArena(size, 1);
  if (size != 0 && Fails()) return Refused();
  Resolve();
  return g_next.realloc(p, size);
}

__attribute__((visibility("default"))) void free(void* p) {
  if (p == nullptr || InArena(p)) return;
  Resolve();
  g_next.free(p);
}

__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
  if (g_resolving) return FromArena(size, alignment);
  if (Fails()) return Refused();
  Resolve();
  return g_next.alignedAlloc != nullptr ? g_next.alignedAlloc(alignment, size)
                                        : g_next.memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment,
                                                          size_t size) {
  if (g_resolving) {
    *out = FromArena(size, alignment);
    return *out != nullptr ? 0 : ENOMEM;
  }
  if (Fails()) return ENOMEM;
  Resolve();
  return g_next.posixMemalign(out, alignment, size);
}

__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
  if (g_resolving) return FromArena(size, alignment);
  if (Fails()) return Refused();
  Resolve();
  return g_next.memalign(alignment, size);
}

__attribute__((visibility("default"))) void* valloc(size_t size) {
  if (g_resolving) return FromArena(size, 4096);
  if (Fails()) return Refused();
  Resolve();
  return g_next.valloc != nullptr ? g_next.valloc(size) : g_next.memalign(4096, size);
}

__attribute__((visibility("default"))) void* pvalloc(size_t size) {
  if (g_resolving) return FromArena((size + 4095) / 4096 * 4096, 4096);
  if (Fails()) return Refused();
  Resolve();
  const size_t pages = (size + 4095) / 4096 * 4096;
  return g_next.pvalloc != nullptr ? g_next.pvalloc(size)
                                   : g_next.memalign(4096, pages != 0 ? pages : 4096);
}

}  // extern "C"

// Every form of the global operator new and delete: a sanitizer's run time
// has its own of each, and a block of one allocator must not reach another.
void* operator new(std::size_t size) { return NewBlock(size, 0); }
void* operator new[](std::size_t size) { return NewBlock(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return NewBlock(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return NewBlock(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return NothrowBlock(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return NothrowBlock(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NothrowBlock(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return NothrowBlock(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
