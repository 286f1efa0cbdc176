// A library that keeps thread-local storage, for the check that refuses it.
extern "C" __attribute__((visibility("default"))) int KroTlsFixtureCount() {
  thread_local int calls = 0;
  return ++calls;
}
