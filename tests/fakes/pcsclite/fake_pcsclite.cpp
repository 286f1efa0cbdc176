// Stand-in for pcsc-lite's client library: readers, cards and a daemon kept
// in memory, steered through the FakePcsc_ functions. Only what the terminal
// module calls is modelled.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakes/pcsclite/fake_pcsc_control.h"

namespace {

// One reader in the list, kept in the order added. `listed` only controls SCardListReaders. `gone`
// keeps the entry findable by name, so SCardGetStatusChange can still report it as lost. In that
// state, card calls give SCARD_E_READER_UNAVAILABLE and SCardConnect gives SCARD_E_UNKNOWN_READER.
struct Reader {
  std::string name;
  bool listed = true;
  bool gone = false;
  bool pcscLitePattern = true;
  bool cardPresent = false;
  std::vector<unsigned char> atr;
  unsigned long protocols = 0;
  unsigned long counter = 0;  // card changes, in the top 16 bits of the state
  // When nonzero, ReaderStateWord returns this word as it stands, in place of the counter and
  // presence bits.
  unsigned long stateOverride = 0;
  std::vector<unsigned char> features;
  // Kept apart from `features` so that an empty TLV set by FakePcsc_SetFeatures still answers with
  // zero bytes. A reader never given features gets SCARD_E_UNSUPPORTED_FEATURE instead.
  bool hasFeatures = false;
};

// A scripted reply to a control code or a command. `reported` 0 lets Copy report the number of
// bytes copied; any other value is reported in its place.
struct Answer {
  long result = SCARD_S_SUCCESS;
  std::vector<unsigned char> bytes;
  unsigned long reported = 0;
};

// One queued connect or reconnect result; `active` is used only when `result` is success.
struct Outcome {
  long result;
  unsigned long active;
};

// The reader is stored by name and looked up again on every call, so a reader erased by
// FakePcsc_ForgetReader turns its handles into SCARD_E_READER_UNAVAILABLE.
struct Card {
  std::string reader;
  unsigned long generation;
};

// All shared state sits behind one mutex. `changed` is notified after each change to readers,
// contexts or the daemon, so a waiting SCardGetStatusChange looks again.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  bool daemonUp = true;
  // Raised by Reset and StartDaemon. Contexts and handles stamped with an older value then fail
  // CheckContext or CheckCard with SCARD_E_INVALID_HANDLE.
  unsigned long generation = 1;
  // One counter serves both contexts and card handles. Reset does not rewind it, so no number is
  // handed out twice in a run.
  long nextId = 0x1000;
  std::map<SCARDCONTEXT, unsigned long> contexts;
  std::map<SCARDHANDLE, Card> cards;
  std::vector<Reader> readers;
  std::map<unsigned long, Answer> controlAnswers;
  // Keyed by the uppercase hex of the command bytes as built by Hex, so a reply matches only
  // identical bytes.
  std::map<std::string, Answer> apduAnswers;
  // Consumed front first, one entry per SCardConnect that gets past the context and reader checks.
  std::deque<Outcome> connectScript;
  std::deque<Outcome> reconnectScript;
  long beginResult = SCARD_S_SUCCESS;
  long endResult = SCARD_S_SUCCESS;
  unsigned transmitDelayMs = 0;
  // Counted once per SCardGetStatusChange call, not once per wake-up inside its loop.
  unsigned long statusCalls = 0;
  // The logging calls append to it before their checks, so calls that fail are logged too.
  std::string log;
};

// The readers a program sees from its start, for tests that run one (such
// as kro-host) and cannot call the FakePcsc_ functions in it:
// FAKE_PCSC_READERS holds their names as hex digits, separated by commas.
void AddReadersFromEnvironment(State* s) {
  // For FAKE_PCSC_READERS=41,4242 the loop yields the readers "A" and "BB".
  const char* text = std::getenv("FAKE_PCSC_READERS");
  if (text == nullptr) return;
  std::string name;
  for (const char* p = text;; ++p) {
    // A comma or the end closes the current name. Empty names, as from ",," or a leading comma,
    // add no reader.
    if (*p == '\0' || *p == ',') {
      if (!name.empty()) {
        Reader r;
        r.name = name;
        s->readers.push_back(r);
      }
      name.clear();
      if (*p == '\0') return;
      continue;
    }
    if (p[1] == '\0' || p[1] == ',') return;  // an odd digit count: no more readers
    const char pair[3] = {p[0], p[1], '\0'};
    name += static_cast<char>(std::strtoul(pair, nullptr, 16));
    // Steps over the second digit of the pair; the loop's own ++p then moves past it.
    ++p;
  }
}

// Built on first use, including the readers from the environment. It is never deleted, so it stays
// usable for calls made while other static objects are torn down.
State& S() {
  static State* state = [] {
    auto* s = new State();
    AddReadersFromEnvironment(s);
    return s;
  }();
  return *state;
}

// Two uppercase digits per byte with no separators: {0x00, 0xA4} gives "00A4". The log and the
// apduAnswers keys both use it.
std::string Hex(const unsigned char* data, size_t length) {
  std::string out;
  char digits[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof(digits), "%02X", data[i]);
    out += digits;
  }
  return out;
}

// Exact match on the name, searched in list order; a null name finds nothing.
Reader* FindReader(State& s, const char* name) {
  if (name == nullptr) return nullptr;
  for (Reader& r : s.readers) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// The context's state: 0 usable, else the error.
long CheckContext(State& s, SCARDCONTEXT context) {
  // The daemon is checked first: while it is stopped, every context, stale or not, gives
  // SCARD_E_NO_SERVICE.
  if (!s.daemonUp) return SCARD_E_NO_SERVICE;
  const auto it = s.contexts.find(context);
  if (it == s.contexts.end() || it->second != s.generation) return SCARD_E_INVALID_HANDLE;
  return SCARD_S_SUCCESS;
}

// Same order as CheckContext, then the reader is resolved by name. A forgotten reader (nullptr)
// and a vanished one (`gone`) both give SCARD_E_READER_UNAVAILABLE. *reader is set before that
// test.
long CheckCard(State& s, SCARDHANDLE card, Reader** reader) {
  if (!s.daemonUp) return SCARD_E_NO_SERVICE;
  const auto it = s.cards.find(card);
  if (it == s.cards.end() || it->second.generation != s.generation) return SCARD_E_INVALID_HANDLE;
  *reader = FindReader(s, it->second.reader.c_str());
  if (*reader == nullptr || (*reader)->gone) return SCARD_E_READER_UNAVAILABLE;
  return SCARD_S_SUCCESS;
}

// With counter 2 and a card present the word is (2 << 16) | SCARD_STATE_PRESENT. Each insert or
// removal raises the counter, so the word changes even when presence ends up the same.
DWORD ReaderStateWord(const Reader& r) {
  if (r.stateOverride != 0) return r.stateOverride;
  const unsigned long base = r.cardPresent ? SCARD_STATE_PRESENT : SCARD_STATE_EMPTY;
  return (r.counter << 16) | base;
}

// Copies min(answer size, *length) bytes. With a 5-byte answer and room for 3, it copies 3 bytes;
// *length becomes 3, or 9 if `reported` is 9, although only 3 bytes were written.
void Copy(const Answer& a, unsigned char* out, DWORD* length) {
  const size_t n = a.bytes.size() < *length ? a.bytes.size() : *length;
  if (n > 0) std::memcpy(out, a.bytes.data(), n);
  *length = a.reported != 0 ? a.reported : n;
}

}  // namespace

extern "C" {

// SCardTransmit compares sendPci by address with these objects, so only these exact structs are
// logged as T0 or T1.
const SCARD_IO_REQUEST g_rgSCardT0Pci = {SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardT1Pci = {SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};
#ifndef FAKE_PCSC_NO_RAW_PCI
// Absent when FAKE_PCSC_NO_RAW_PCI is defined. Any pointer other than T0, T1 or null is logged as
// "Raw".
const SCARD_IO_REQUEST g_rgSCardRawPci = {SCARD_PROTOCOL_RAW, sizeof(SCARD_IO_REQUEST)};
#endif

// The id comes from nextId and is stamped with the current generation.
LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.daemonUp) return SCARD_E_NO_SERVICE;
  if (context == nullptr) return SCARD_E_INVALID_PARAMETER;
  *context = ++s.nextId;
  s.contexts[*context] = s.generation;
  return SCARD_S_SUCCESS;
}

LONG SCardReleaseContext(SCARDCONTEXT context) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // An unknown or already released context gives SCARD_E_INVALID_HANDLE even while the daemon is
  // down. A known one is erased before the daemon state is reported.
  if (s.contexts.erase(context) == 0) return SCARD_E_INVALID_HANDLE;
  s.changed.notify_all();
  return s.daemonUp ? SCARD_S_SUCCESS : SCARD_E_NO_SERVICE;
}

// Builds a multi-string: "A" and "BB" give "A\0BB\0\0", 6 bytes. With no listed reader it fails
// before touching *length. A null buffer only asks for the size.
LONG SCardListReaders(SCARDCONTEXT context, LPCSTR, LPSTR readers, LPDWORD length) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (const long rv = CheckContext(s, context); rv != SCARD_S_SUCCESS) return rv;
  if (length == nullptr) return SCARD_E_INVALID_PARAMETER;
  std::string list;
  for (const Reader& r : s.readers) {
    if (r.listed) list += r.name + '\0';
  }
  if (list.empty()) return SCARD_E_NO_READERS_AVAILABLE;
  list += '\0';
  if (readers == nullptr) {
    *length = list.size();
    return SCARD_S_SUCCESS;
  }
  if (*length < list.size()) {
    *length = list.size();
    return SCARD_E_INSUFFICIENT_BUFFER;
  }
  std::memcpy(readers, list.data(), list.size());
  *length = list.size();
  return SCARD_S_SUCCESS;
}

// Each pass checks the context and compares every entry with its reader's word. If any entry
// differs, the call returns at once with all entries updated; otherwise it waits on `changed`
// until the deadline, with the mutex released.
LONG SCardGetStatusChange(SCARDCONTEXT context, DWORD timeout, SCARD_READERSTATE* states,
                          DWORD count) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  ++s.statusCalls;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  for (;;) {
    if (const long rv = CheckContext(s, context); rv != SCARD_S_SUCCESS) return rv;
    bool any = false;
    for (DWORD i = 0; i < count; ++i) {
      SCARD_READERSTATE& st = states[i];
      Reader* r = FindReader(s, st.szReader);
      // A name not in the list, whether never added or forgotten, ends the whole call.
      if (r == nullptr) return SCARD_E_UNKNOWN_READER;
      DWORD event;
      if (r->gone) {
        // pcsc-lite pattern: the first call reports UNKNOWN|UNAVAILABLE. Once the caller passes
        // UNKNOWN back in dwCurrentState, the next call gives SCARD_E_UNKNOWN_READER. The other
        // pattern keeps reporting UNAVAILABLE|IGNORE.
        if (r->pcscLitePattern) {
          if ((st.dwCurrentState & SCARD_STATE_UNKNOWN) != 0) return SCARD_E_UNKNOWN_READER;
          event = SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE;
        } else {
          event = SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE;
        }
      } else {
        event = ReaderStateWord(*r);
      }
      constexpr DWORD kNotChanged = ~DWORD{SCARD_STATE_CHANGED};
      // CHANGED is masked on both sides, so a caller that passes back an event state with CHANGED
      // set is not seen as a new change.
      if ((event & kNotChanged) != (st.dwCurrentState & kNotChanged)) {
        st.dwEventState = event | SCARD_STATE_CHANGED;
        // The ATR is clamped to MAX_ATR_SIZE, and zeroed with cbAtr 0 when there is no card or the
        // reader is gone.
        const size_t n = r->atr.size() < MAX_ATR_SIZE ? r->atr.size() : MAX_ATR_SIZE;
        std::memset(st.rgbAtr, 0, sizeof(st.rgbAtr));
        if (r->cardPresent && !r->gone && n > 0) std::memcpy(st.rgbAtr, r->atr.data(), n);
        st.cbAtr = r->cardPresent && !r->gone ? n : 0;
        any = true;
      } else {
        // An unchanged entry gets its current state back without CHANGED; its ATR fields are left
        // as they were.
        st.dwEventState = st.dwCurrentState & ~DWORD{SCARD_STATE_CHANGED};
      }
    }
    if (any) return SCARD_S_SUCCESS;
    // Any notify, or a spurious wake-up, leads to a full new pass. With timeout 0, one pass runs
    // and the wait then times out at once.
    if (s.changed.wait_until(lock, deadline) == std::cv_status::timeout) return SCARD_E_TIMEOUT;
  }
}

// The command is logged before any check. A scripted outcome takes precedence over card state: a
// scripted success gives a handle even with no card present.
LONG SCardConnect(SCARDCONTEXT context, LPCSTR reader, DWORD shareMode, DWORD protocols,
                  LPSCARDHANDLE card, LPDWORD active) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.log += "connect " + std::string(reader != nullptr ? reader : "") +
           " share=" + std::to_string(shareMode) + " proto=" + std::to_string(protocols) + "\n";
  if (const long rv = CheckContext(s, context); rv != SCARD_S_SUCCESS) return rv;
  Reader* r = FindReader(s, reader);
  // A gone reader gives SCARD_E_UNKNOWN_READER here, unlike CheckCard's
  // SCARD_E_READER_UNAVAILABLE.
  if (r == nullptr || r->gone) return SCARD_E_UNKNOWN_READER;
  unsigned long chosen = 0;
  if (!s.connectScript.empty()) {
    const Outcome o = s.connectScript.front();
    s.connectScript.pop_front();
    if (o.result != SCARD_S_SUCCESS) return o.result;
    chosen = o.active;
  } else if (shareMode == SCARD_SHARE_DIRECT) {
    // Direct sharing succeeds without a card, and then reports active protocol 0.
    chosen = r->cardPresent ? (protocols & r->protocols) : 0;
  } else {
    if (!r->cardPresent) return SCARD_E_NO_SMARTCARD;
    const unsigned long usable = protocols & r->protocols;
    if (usable == 0) return SCARD_E_PROTO_MISMATCH;
    // T1 is preferred when both are usable: asked for T0|T1 with a card offering T0|T1, the call
    // reports T1.
    chosen = (usable & SCARD_PROTOCOL_T1) != 0 ? SCARD_PROTOCOL_T1 : SCARD_PROTOCOL_T0;
  }
  *card = ++s.nextId;
  s.cards[*card] = Card{r->name, s.generation};
  if (active != nullptr) *active = chosen;
  return SCARD_S_SUCCESS;
}

LONG SCardReconnect(SCARDHANDLE card, DWORD shareMode, DWORD protocols, DWORD init,
                    LPDWORD active) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.log += "reconnect share=" + std::to_string(shareMode) + " proto=" +
           std::to_string(protocols) + " init=" + std::to_string(init) + "\n";
  Reader* r = nullptr;
  if (const long rv = CheckCard(s, card, &r); rv != SCARD_S_SUCCESS) return rv;
  // A scripted outcome is consumed only after the handle passes its checks. A scripted failure
  // leaves the handle open.
  if (!s.reconnectScript.empty()) {
    const Outcome o = s.reconnectScript.front();
    s.reconnectScript.pop_front();
    if (o.result == SCARD_S_SUCCESS && active != nullptr) *active = o.active;
    return o.result;
  }
  // Without a script, card presence is not checked and the reported protocol is the plain
  // intersection, which may be both bits or 0.
  if (active != nullptr) *active = protocols & r->protocols;
  return SCARD_S_SUCCESS;
}

LONG SCardDisconnect(SCARDHANDLE card, DWORD disposition) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.log += "disconnect " + std::to_string(disposition) + "\n";
  // While the daemon is stopped, the handle stays in `cards`, so FakePcsc_OpenCards still counts
  // it. Stale-generation handles can still be erased.
  if (!s.daemonUp) return SCARD_E_NO_SERVICE;
  if (s.cards.erase(card) == 0) return SCARD_E_INVALID_HANDLE;
  return SCARD_S_SUCCESS;
}

LONG SCardBeginTransaction(SCARDHANDLE card) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.log += "begin\n";
  Reader* r = nullptr;
  if (const long rv = CheckCard(s, card, &r); rv != SCARD_S_SUCCESS) return rv;
  // No transaction state is kept: the results set by FakePcsc_SetTransactionResults come back
  // after the handle checks, and End works without Begin.
  return s.beginResult;
}

LONG SCardEndTransaction(SCARDHANDLE card, DWORD) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.log += "end\n";
  Reader* r = nullptr;
  if (const long rv = CheckCard(s, card, &r); rv != SCARD_S_SUCCESS) return rv;
  return s.endResult;
}

LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, LPCBYTE command,
                   DWORD commandLength, SCARD_IO_REQUEST*, LPBYTE answer, LPDWORD answerLength) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  const char* pci = sendPci == &g_rgSCardT0Pci   ? "T0"
                    : sendPci == &g_rgSCardT1Pci ? "T1"
                                                 : (sendPci == nullptr ? "none" : "Raw");
  s.log += std::string("transmit ") + pci + " " + Hex(command, commandLength) + "\n";
  // Sleeps with the mutex released, so other calls such as RemoveCard or StopDaemon can run during
  // the exchange. The checks below come after the delay and see their effect.
  if (s.transmitDelayMs > 0) {
    const unsigned delay = s.transmitDelayMs;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    lock.lock();
  }
  Reader* r = nullptr;
  if (const long rv = CheckCard(s, card, &r); rv != SCARD_S_SUCCESS) return rv;
  if (sendPci == nullptr || answer == nullptr || answerLength == nullptr) {
    return SCARD_E_INVALID_PARAMETER;
  }
  // Card presence is read at call time, so a removal after connecting gives SCARD_W_REMOVED_CARD.
  if (!r->cardPresent) return SCARD_W_REMOVED_CARD;
  const auto it = s.apduAnswers.find(Hex(command, commandLength));
  Answer a;
  if (it != s.apduAnswers.end()) {
    a = it->second;
  } else {
    // A command without a scripted reply answers 90 00.
    a.bytes = {0x90, 0x00};
  }
  // A scripted error returns without touching the answer buffer or its length.
  if (a.result != SCARD_S_SUCCESS) return a.result;
  Copy(a, answer, answerLength);
  return SCARD_S_SUCCESS;
}

LONG SCardControl(SCARDHANDLE card, DWORD code, LPCVOID input, DWORD inputLength, LPVOID output,
                  DWORD outputSize, LPDWORD returned) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  char codeText[16];
  // The code is logged as eight uppercase hex digits; the input as hex, or "-" when it is null.
  std::snprintf(codeText, sizeof(codeText), "%08lX", static_cast<unsigned long>(code));
  s.log += std::string("control ") + codeText + " " +
           (input == nullptr ? std::string("-")
                             : Hex(static_cast<const unsigned char*>(input), inputLength)) +
           "\n";
  Reader* r = nullptr;
  if (const long rv = CheckCard(s, card, &r); rv != SCARD_S_SUCCESS) return rv;
  Answer a;
  // The feature request is answered from each reader's own TLV. Every other code uses one table
  // shared by all readers, and an unknown code gives SCARD_E_UNSUPPORTED_FEATURE.
  if (code == 0x42000D48u) {
    if (!r->hasFeatures) return SCARD_E_UNSUPPORTED_FEATURE;
    a.bytes = r->features;
  } else {
    const auto it = s.controlAnswers.find(code);
    if (it == s.controlAnswers.end()) return SCARD_E_UNSUPPORTED_FEATURE;
    a = it->second;
  }
  if (a.result != SCARD_S_SUCCESS) return a.result;
  // outputSize bounds the copy; *returned gets the copied count or the scripted `reported` value.
  DWORD length = outputSize;
  Copy(a, static_cast<unsigned char*>(output), &length);
  if (returned != nullptr) *returned = length;
  return SCARD_S_SUCCESS;
}

// Returns SCARD_E_UNSUPPORTED_FEATURE whatever the handle, as SCardGetAttrib does.
LONG SCardStatus(SCARDHANDLE, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return SCARD_E_UNSUPPORTED_FEATURE;
}

LONG SCardGetAttrib(SCARDHANDLE, DWORD, LPBYTE, LPDWORD) { return SCARD_E_UNSUPPORTED_FEATURE; }

// Returns success without notifying `changed`, so a blocked SCardGetStatusChange keeps waiting for
// its deadline or the next change.
LONG SCardCancel(SCARDCONTEXT) { return SCARD_S_SUCCESS; }

#ifndef FAKE_PCSC_NO_FREE_MEMORY
// Built only without FAKE_PCSC_NO_FREE_MEMORY; hands the pointer to std::free.
LONG SCardFreeMemory(SCARDCONTEXT, LPCVOID memory) {
  std::free(const_cast<void*>(memory));
  return SCARD_S_SUCCESS;
}
#endif

// Control functions.

void FakePcsc_Reset(void) {
  // Readers from FAKE_PCSC_READERS are not loaded again, and nextId keeps counting. Waiters wake
  // and fail with SCARD_E_INVALID_HANDLE.
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.daemonUp = true;
  ++s.generation;
  s.contexts.clear();
  s.cards.clear();
  s.readers.clear();
  s.controlAnswers.clear();
  s.apduAnswers.clear();
  s.connectScript.clear();
  s.reconnectScript.clear();
  s.beginResult = SCARD_S_SUCCESS;
  s.endResult = SCARD_S_SUCCESS;
  s.transmitDelayMs = 0;
  s.statusCalls = 0;
  s.log.clear();
  s.changed.notify_all();
}

// Adding an existing name replaces the old entry with a fresh one at the end of the list: listed,
// no card, counter 0. Its handles then resolve to the fresh reader.
void FakePcsc_AddReader(const char* reader) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (auto it = s.readers.begin(); it != s.readers.end(); ++it) {
    if (it->name == reader) {
      s.readers.erase(it);
      break;
    }
  }
  Reader r;
  r.name = reader;
  s.readers.push_back(r);
  s.changed.notify_all();
}

// An unknown reader is ignored, but waiters are still woken. The counter bump reports a re-insert
// even when a card was already present.
void FakePcsc_InsertCard(const char* reader, const unsigned char* atr, unsigned atrLength,
                         unsigned long protocols) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (Reader* r = FindReader(s, reader)) {
    r->cardPresent = true;
    r->atr.assign(atr, atr + atrLength);
    r->protocols = protocols;
    ++r->counter;
  }
  s.changed.notify_all();
}

// The ATR is cleared, but `protocols` stays as the last insert set it.
void FakePcsc_RemoveCard(const char* reader) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (Reader* r = FindReader(s, reader)) {
    r->cardPresent = false;
    r->atr.clear();
    ++r->counter;
  }
  s.changed.notify_all();
}

// The reader is unlisted but kept, so status calls follow the chosen pattern and handles get
// SCARD_E_READER_UNAVAILABLE.
void FakePcsc_ReaderVanishes(const char* reader, int pcscLitePattern) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (Reader* r = FindReader(s, reader)) {
    r->listed = false;
    r->gone = true;
    r->pcscLitePattern = pcscLitePattern != 0;
  }
  s.changed.notify_all();
}

// Erased, so a status call naming it gets SCARD_E_UNKNOWN_READER at once.
void FakePcsc_ForgetReader(const char* reader) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (auto it = s.readers.begin(); it != s.readers.end(); ++it) {
    if (it->name == reader) {
      s.readers.erase(it);
      break;
    }
  }
  s.changed.notify_all();
}

void FakePcsc_SetStateOverride(const char* reader, unsigned long state) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // State 0 restores the word built from the counter and presence.
  if (Reader* r = FindReader(s, reader)) r->stateOverride = state;
  s.changed.notify_all();
}

// Contexts and handles are kept and still counted; waiters wake and return SCARD_E_NO_SERVICE.
void FakePcsc_StopDaemon(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.daemonUp = false;
  s.changed.notify_all();
}

void FakePcsc_StartDaemon(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.daemonUp = true;
  // The generation bump turns every earlier context and handle into SCARD_E_INVALID_HANDLE. They
  // stay counted until released or disconnected.
  ++s.generation;
  s.changed.notify_all();
}

void FakePcsc_SetFeatures(const char* reader, const unsigned char* tlv, unsigned length) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (Reader* r = FindReader(s, reader)) {
    // No notify here, since features do not change any state word.
    r->features.assign(tlv, tlv + length);
    r->hasFeatures = true;
  }
}

void FakePcsc_SetControlAnswer(unsigned long code, long result, const unsigned char* answer,
                               unsigned length, unsigned long reported) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Answer a;
  a.result = result;
  // A later call for the same code replaces the reply. A null answer stores no bytes whatever
  // `length` says.
  if (answer != nullptr) a.bytes.assign(answer, answer + length);
  a.reported = reported;
  s.controlAnswers[code] = a;
}

void FakePcsc_SetApduAnswer(const unsigned char* command, unsigned commandLength, long result,
                            const unsigned char* answer, unsigned length,
                            unsigned long reported) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  Answer a;
  a.result = result;
  if (answer != nullptr) a.bytes.assign(answer, answer + length);
  a.reported = reported;
  // The key is the hex of every command byte, so a command differing in any byte, such as Le,
  // needs its own reply.
  s.apduAnswers[Hex(command, commandLength)] = a;
}

void FakePcsc_ScriptConnect(long result, unsigned long activeProtocol) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.connectScript.push_back(Outcome{result, activeProtocol});
}

void FakePcsc_ScriptReconnect(long result, unsigned long activeProtocol) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.reconnectScript.push_back(Outcome{result, activeProtocol});
}

void FakePcsc_SetTransactionResults(long begin, long end) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.beginResult = begin;
  s.endResult = end;
}

void FakePcsc_SetTransmitDelayMs(unsigned ms) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Read under the lock at the start of each SCardTransmit, so it applies from the next exchange.
  s.transmitDelayMs = ms;
}

int FakePcsc_OpenContexts(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Includes stale-generation contexts not yet released.
  return static_cast<int>(s.contexts.size());
}

int FakePcsc_OpenCards(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.cards.size());
}

unsigned long FakePcsc_StatusCalls(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.statusCalls;
}

size_t FakePcsc_Log(char* buffer, size_t size) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (buffer != nullptr && size > 0) {
    // A 10-byte log with size 4 gives 3 bytes plus NUL and returns 10. Size 0 leaves the buffer
    // untouched and just returns the length.
    const size_t n = s.log.size() < size - 1 ? s.log.size() : size - 1;
    std::memcpy(buffer, s.log.data(), n);
    buffer[n] = '\0';
  }
  return s.log.size();
}

void FakePcsc_ClearLog(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.log.clear();
}

}  // extern "C"
