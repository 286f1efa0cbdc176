// Linked into programs that load the terminal module, in ThreadSanitizer
// builds only: pcsc-lite's client library shares its reader-state table
// between contexts without one lock, and the reports from inside it are its
// own.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libpcsclite.so.1\n";
}
