// A million-entry CRL through the CRL module beside OpenSSL, mbedTLS and a
// plain DER walk, in one run.
//
// Two generated lists (random 16-octet serials with a reason on a quarter of
// them, about 40 MB; and 1,000,000 sequential serials revoked in batches of
// 1000), written as DER directly and signed once with a fresh RSA key:
//   - decode + index: the module's slots 3 and 4 (open, decode, index);
//     OpenSSL d2i_X509_CRL alone and with its first X509_CRL_get0_by_serial
//     (which sorts); mbedtls_x509_crl_parse_der; a DER walk collecting the
//     serials into a sorted vector (the floor);
//   - lookups per second of present and of absent serials (slot 16; OpenSSL
//     X509_CRL_get0_by_serial after its sort; mbedTLS's entry list walked as
//     its own revocation check does; binary search in the floor's vector);
//   - the module's decode + index of random lists of 10,000, 1,000,000 and
//     4,000,000 entries, each size once on reused (warm) and once on fresh
//     (cold) pages, per entry;
//   - peak memory of each decode, measured in a child process (resident
//     high-water mark above the child's start, plus the input's size);
//   - the lists as PEM (64-character lines, as openssl crl -outform PEM
//     writes them): the CPU time (user + system, from wait4) of the whole
//     process `kro-host crl --serial 01 FILE` on the PEM and on the DER,
//     beside `openssl crl -noout` on each; in-process, the module's decode +
//     index of the PEM text beside OpenSSL's PEM_read_bio_X509_CRL.
// After the run the ratios against OpenSSL and of PEM against DER are
// printed.
//
//   crl_bench [--write-crl FILE] [benchmark options]
//   (crl_bench --peak WHICH FILE is the peak-memory child)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <mbedtls/x509_crl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/crl_reader.h"
#include "kernel/export/byte_string.h"
#include "tests/modules/crl/crl_der_builder.h"

namespace {

constexpr size_t kEntries = 1000000;
constexpr size_t kLookups = 100000;

// --- The lists ---------------------------------------------------------------

struct GeneratedCrl {
  std::string der;
  std::string issuerText;
  std::vector<std::string> present;  // serial content octets of listed serials
  std::vector<std::string> absent;   // serials not on the list
};

std::string Sign(const std::string& tbs) {
  static EVP_PKEY* key = [] {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY* k = nullptr;
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048);
    EVP_PKEY_keygen(ctx, &k);
    EVP_PKEY_CTX_free(ctx);
    return k;
  }();
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  size_t length = 0;
  EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key);
  EVP_DigestSign(md, nullptr, &length, reinterpret_cast<const unsigned char*>(tbs.data()),
                 tbs.size());
  std::string signature(length, '\0');
  EVP_DigestSign(md, reinterpret_cast<unsigned char*>(signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(tbs.data()), tbs.size());
  EVP_MD_CTX_free(md);
  signature.resize(length);
  return std::string(1, '\0') + signature;
}

// The list with its signature: the TBS part is cut out of an unsigned build
// and signed once.
std::string SignedCrl(crltest::CrlSpec spec, const std::string& entries) {
  const std::string unsigned_ = crltest::BuildCrl(spec, entries);
  // Outer header, then the TBSCertList element.
  size_t at = 1;
  const auto first = static_cast<uint8_t>(unsigned_[at]);
  at += (first & 0x80) != 0 ? 1 + (first & 0x7F) : 1;
  size_t tbsStart = at;
  size_t lenAt = tbsStart + 1;
  const auto l0 = static_cast<uint8_t>(unsigned_[lenAt]);
  size_t contentLength = l0;
  size_t header = 2;
  if ((l0 & 0x80) != 0) {
    contentLength = 0;
    for (size_t i = 0; i < (l0 & 0x7Fu); ++i) {
      contentLength = (contentLength << 8) | static_cast<uint8_t>(unsigned_[lenAt + 1 + i]);
    }
    header = 2 + (l0 & 0x7Fu);
  }
  spec.signature = Sign(unsigned_.substr(tbsStart, header + contentLength));
  return crltest::BuildCrl(spec, entries);
}

crltest::CrlSpec BaseSpec() {
  crltest::CrlSpec spec;
  spec.issuer = crltest::Utf8Name("Bench CA", "Revocation", "Korvalis Bench");
  spec.extensions = {crltest::Extension("2.5.29.20", crltest::Tlv(0x02, "\x01\x2C"))};
  return spec;
}

std::string TimeText(uint32_t second) {
  char text[16];
  std::snprintf(text, sizeof(text), "2311%02u%02u%02u%02uZ", 1 + second / 86400 % 28,
                second / 3600 % 24, second / 60 % 60, second % 60);
  return text;
}

GeneratedCrl RandomCrl(size_t count = kEntries) {
  GeneratedCrl out;
  std::mt19937_64 rng(2024);
  std::string entries;
  entries.reserve(count * 42);
  out.present.reserve(kLookups);
  for (size_t i = 0; i < count; ++i) {
    std::string serial(16, '\0');
    for (char& c : serial) c = static_cast<char>(rng());
    serial[0] = static_cast<char>((static_cast<uint8_t>(serial[0]) & 0x7F) | 0x01);
    crltest::RevokedSpec entry{serial, TimeText(static_cast<uint32_t>(rng() % 2400000)), true,
                               rng() % 4 == 0 ? static_cast<int>(rng() % 6) : -1};
    entries += crltest::RevokedEntry(entry);
    if (i % std::max<size_t>(1, count / kLookups) == 0) out.present.push_back(serial);
  }
  for (size_t i = 0; i < kLookups; ++i) {
    std::string serial(16, '\0');
    for (char& c : serial) c = static_cast<char>(rng());
    serial[0] = static_cast<char>((static_cast<uint8_t>(serial[0]) & 0x7F) | 0x01);
    out.absent.push_back(serial);
  }
  std::shuffle(out.present.begin(), out.present.end(), rng);
  out.der = SignedCrl(BaseSpec(), entries);
  out.issuerText = "Bench CARevocationKorvalis Bench";
  return out;
}

std::string SerialOf(uint64_t value) {
  std::string octets;
  for (uint64_t v = value; v != 0; v >>= 8) octets.insert(octets.begin(), static_cast<char>(v));
  if (octets.empty() || (static_cast<uint8_t>(octets[0]) & 0x80) != 0) octets.insert(0, 1, '\0');
  return octets;
}

GeneratedCrl SequentialCrl() {
  GeneratedCrl out;
  std::mt19937_64 rng(2025);
  std::string entries;
  entries.reserve(kEntries * 26);
  for (size_t i = 0; i < kEntries; ++i) {
    // Batches of 1000 revoked at one time.
    entries += crltest::RevokedEntry({SerialOf(1000 + i), TimeText(static_cast<uint32_t>(i / 1000 * 60)),
                                      true, -1});
  }
  for (size_t i = 0; i < kLookups; ++i) {
    out.present.push_back(SerialOf(1000 + rng() % kEntries));
    out.absent.push_back(SerialOf(1000 + kEntries + rng() % kEntries));
  }
  out.der = SignedCrl(BaseSpec(), entries);
  out.issuerText = "Bench CARevocationKorvalis Bench";
  return out;
}

const GeneratedCrl& List(int which) {
  static const GeneratedCrl random = RandomCrl();
  static const GeneratedCrl sequential = SequentialCrl();
  return which == 0 ? random : sequential;
}

const char* ListName(int which) { return which == 0 ? "random" : "sequential"; }

// --- The module ----------------------------------------------------------------

const krohost::CrlReader& Module() {
  static const std::unique_ptr<krohost::CrlReader> reader = [] {
    std::string error;
    auto loaded = krohost::CrlReader::Load(KRO_CRL_MODULE, &error);
    if (!loaded) {
      std::fprintf(stderr, "crl_bench: %s\n", error.c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return *reader;
}

int32_t ModuleDecode(const std::string& der) {
  int32_t h = -1;
  if (Module().Create(der, &h) != KRO_OK || Module().Decode(h) != KRO_OK) {
    std::fprintf(stderr, "crl_bench: the module refused the list\n");
    std::exit(1);
  }
  return h;
}

// --- OpenSSL -------------------------------------------------------------------

X509_CRL* OpenSslParse(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return d2i_X509_CRL(nullptr, &p, static_cast<long>(der.size()));
}

ASN1_INTEGER* OpenSslSerial(const std::string& octets) {
  BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(octets.data()),
                         static_cast<int>(octets.size()), nullptr);
  ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
  BN_free(bn);
  return serial;
}

bool OpenSslRevoked(X509_CRL* crl, ASN1_INTEGER* serial) {
  X509_REVOKED* entry = nullptr;
  return X509_CRL_get0_by_serial(crl, &entry, serial) == 1;
}

// --- mbedTLS -------------------------------------------------------------------

bool MbedRevoked(const mbedtls_x509_crl& crl, const std::string& serial) {
  // As mbedTLS's own revocation check: the entry list in order.
  for (const mbedtls_x509_crl_entry* e = &crl.entry; e != nullptr; e = e->next) {
    if (e->serial.len == serial.size() && std::memcmp(e->serial.p, serial.data(), serial.size()) == 0) {
      return true;
    }
  }
  return false;
}

// --- The floor: a plain DER walk ------------------------------------------------

// Reads one header at `at`; false when it does not fit.
bool Header(std::string_view der, size_t& at, uint8_t& tag, size_t& length) {
  if (at + 2 > der.size()) return false;
  tag = static_cast<uint8_t>(der[at]);
  size_t first = static_cast<uint8_t>(der[at + 1]);
  at += 2;
  if ((first & 0x80) != 0) {
    const size_t n = first & 0x7F;
    if (n == 0 || n > 4 || at + n > der.size()) return false;
    length = 0;
    for (size_t i = 0; i < n; ++i) length = (length << 8) | static_cast<uint8_t>(der[at + i]);
    at += n;
  } else {
    length = first;
  }
  return at + length <= der.size();
}

std::vector<std::string_view> FloorWalk(std::string_view der) {
  std::vector<std::string_view> serials;
  size_t at = 0;
  uint8_t tag = 0;
  size_t length = 0;
  if (!Header(der, at, tag, length) || !Header(der, at, tag, length)) return serials;
  const size_t tbsEnd = at + length;
  // version, signature, issuer, thisUpdate, nextUpdate: skip to the first
  // SEQUENCE after the issuer and the times.
  int sequences = 0;
  while (at < tbsEnd) {
    if (!Header(der, at, tag, length)) return serials;
    if (tag == 0x30 && ++sequences == 3) break;  // signature, issuer, revokedCertificates
    at += length;
  }
  const size_t listEnd = at + length;
  serials.reserve(length / 30);
  while (at < listEnd) {
    if (!Header(der, at, tag, length)) break;
    const size_t next = at + length;
    size_t inner = at;
    if (Header(der, inner, tag, length) && tag == 0x02) serials.push_back(der.substr(inner, length));
    at = next;
  }
  std::sort(serials.begin(), serials.end(), [](std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return serials;
}

bool FloorRevoked(const std::vector<std::string_view>& sorted, std::string_view serial) {
  return std::binary_search(sorted.begin(), sorted.end(), serial,
                            [](std::string_view a, std::string_view b) {
                              return a.size() != b.size() ? a.size() < b.size() : a < b;
                            });
}

// --- Benchmarks -----------------------------------------------------------------

void BM_Module_DecodeIndex(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const int32_t h = ModuleDecode(list.der);
    state.PauseTiming();
    Module().Release(h);
    state.ResumeTiming();
  }
  state.SetLabel(ListName(static_cast<int>(state.range(0))));
}

// Random lists of range(0) entries (the 1,000,000 one is list 0): the time
// per entry should not grow with the list.
const GeneratedCrl& SizedList(size_t count) {
  if (count == kEntries) return List(0);
  static std::map<size_t, GeneratedCrl> lists;
  auto it = lists.find(count);
  if (it == lists.end()) it = lists.emplace(count, RandomCrl(count)).first;
  return it->second;
}

// The decode's arrays on pages used before (warm) or on fresh pages (cold),
// alike at every size. glibc's default puts them on either depending on size:
// arrays up to 32 MB come back from the heap, larger ones are mapped anew
// and zero-filled by the kernel on every decode.
enum ScaleMemory { kWarm = 0, kCold = 1 };

// Iterations for `count` entries: some twelve million entries decoded in
// all, at least three decodes.
int64_t ScaleIterations(size_t count) {
  return static_cast<int64_t>(std::max<size_t>(3, 12000000 / count));
}

void BM_Module_DecodeIndexScale(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  const bool cold = state.range(1) == kCold;
  const GeneratedCrl& list = SizedList(count);
  if (!cold) {
    // Warm: nothing mapped apart, nothing returned to the system, so each
    // decode reuses the pages the one before freed; one untimed decode
    // touches them first.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    Module().Release(ModuleDecode(list.der));
  }
  malloc_trim(0);
  for (auto _ : state) {
    const int32_t h = ModuleDecode(list.der);
    state.PauseTiming();
    Module().Release(h);
    // Cold: every free page goes back to the system, so the next decode
    // starts on fresh ones.
    if (cold) malloc_trim(0);
    state.ResumeTiming();
  }
  if (!cold) {
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
  }
  state.counters["per_entry_ns"] =
      benchmark::Counter(static_cast<double>(count) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(cold ? "cold" : "warm");
}

void BM_OpenSSL_Parse(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    X509_CRL* crl = OpenSslParse(list.der);
    state.PauseTiming();
    X509_CRL_free(crl);
    state.ResumeTiming();
  }
  state.SetLabel(ListName(static_cast<int>(state.range(0))));
}

void BM_OpenSSL_ParseFirstLookup(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  ASN1_INTEGER* serial = OpenSslSerial(list.present[0]);
  for (auto _ : state) {
    X509_CRL* crl = OpenSslParse(list.der);
    if (!OpenSslRevoked(crl, serial)) state.SkipWithError("OpenSSL misses a listed serial");
    state.PauseTiming();
    X509_CRL_free(crl);
    state.ResumeTiming();
  }
  ASN1_INTEGER_free(serial);
  state.SetLabel(ListName(static_cast<int>(state.range(0))));
}

void BM_MbedTLS_Parse(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    mbedtls_x509_crl crl;
    mbedtls_x509_crl_init(&crl);
    const int rc = mbedtls_x509_crl_parse_der(
        &crl, reinterpret_cast<const unsigned char*>(list.der.data()), list.der.size());
    if (rc != 0) state.SkipWithError("mbedTLS refused the list");
    state.PauseTiming();
    mbedtls_x509_crl_free(&crl);
    state.ResumeTiming();
  }
  state.SetLabel(ListName(static_cast<int>(state.range(0))));
}

void BM_Floor_WalkSort(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string_view> sorted = FloorWalk(list.der);
    benchmark::DoNotOptimize(sorted.data());
    if (sorted.size() != kEntries) state.SkipWithError("the walk missed entries");
  }
  state.SetLabel(ListName(static_cast<int>(state.range(0))));
}

// Lookups: range(0) the list, range(1) 1 for present serials, 0 for absent.
const std::vector<std::string>& Sample(const benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  return state.range(1) == 1 ? list.present : list.absent;
}

void LookupLabel(benchmark::State& state) {
  state.SetLabel(std::string(ListName(static_cast<int>(state.range(0)))) +
                 (state.range(1) == 1 ? " present" : " absent"));
}

void BM_Module_Lookup(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  const std::vector<std::string>& sample = Sample(state);
  const int32_t h = ModuleDecode(list.der);
  const bool present = state.range(1) == 1;
  const auto check = Module().Slot<crl::CrlCheckSerialFn>(crl::kSlotCheckSerial);
  size_t wrong = 0;
  for (auto _ : state) {
    for (const std::string& serial : sample) {
      ByteStringList out{0, nullptr};
      const kroStatus status = check(h, list.issuerText.data(),
                                     static_cast<int32_t>(list.issuerText.size()), serial.data(),
                                     static_cast<int32_t>(serial.size()), &out);
      if ((status == KRO_OK) != present) ++wrong;
      for (int32_t i = 0; i < out.count; ++i) std::free(out.items[i].bytes);
      std::free(out.items);
    }
  }
  if (wrong != 0) state.SkipWithError("the module gave a wrong answer");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.size()));
  Module().Release(h);
  LookupLabel(state);
}

void BM_OpenSSL_Lookup(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  std::vector<ASN1_INTEGER*> sample;
  for (const std::string& s : Sample(state)) sample.push_back(OpenSslSerial(s));
  X509_CRL* crl = OpenSslParse(list.der);
  ASN1_INTEGER* first = OpenSslSerial(list.present[0]);
  OpenSslRevoked(crl, first);  // sorts
  const bool present = state.range(1) == 1;
  size_t wrong = 0;
  for (auto _ : state) {
    for (ASN1_INTEGER* serial : sample) {
      if (OpenSslRevoked(crl, serial) != present) ++wrong;
    }
  }
  if (wrong != 0) state.SkipWithError("OpenSSL gave a wrong answer");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.size()));
  for (ASN1_INTEGER* serial : sample) ASN1_INTEGER_free(serial);
  ASN1_INTEGER_free(first);
  X509_CRL_free(crl);
  LookupLabel(state);
}

void BM_MbedTLS_Lookup(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  mbedtls_x509_crl crl;
  mbedtls_x509_crl_init(&crl);
  mbedtls_x509_crl_parse_der(&crl, reinterpret_cast<const unsigned char*>(list.der.data()),
                             list.der.size());
  const std::vector<std::string>& sample = Sample(state);
  const size_t n = 200;  // linear: a few hundred lookups say enough
  const bool present = state.range(1) == 1;
  size_t wrong = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      if (MbedRevoked(crl, sample[i]) != present) ++wrong;
    }
  }
  if (wrong != 0) state.SkipWithError("mbedTLS gave a wrong answer");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  mbedtls_x509_crl_free(&crl);
  LookupLabel(state);
}

void BM_Floor_Lookup(benchmark::State& state) {
  const GeneratedCrl& list = List(static_cast<int>(state.range(0)));
  const std::vector<std::string_view> sorted = FloorWalk(list.der);
  const std::vector<std::string>& sample = Sample(state);
  const bool present = state.range(1) == 1;
  size_t wrong = 0;
  for (auto _ : state) {
    for (const std::string& serial : sample) {
      if (FloorRevoked(sorted, serial) != present) ++wrong;
    }
  }
  if (wrong != 0) state.SkipWithError("the floor gave a wrong answer");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.size()));
  LookupLabel(state);
}

// Peak memory: the decode runs in a fresh process (this program started
// again with --peak), which reads the list from a file and reports its
// resident high-water mark above its resident size before the decode (Linux:
// clear_refs 5 resets the mark), plus the input's size, since every
// implementation needs the input in memory. A fresh process, because a
// forked one would reuse the heap pages this one already touched.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

// The child's side: decode `file` with implementation `which`, print the MB.
int PeakChild(int which, const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (which == 0) Module();  // the module loaded before the mark, as the libraries are
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long before = StatusKb("VmRSS:");
  switch (which) {
    case 0:
      ModuleDecode(der);
      break;
    case 1: {
      X509_CRL* crl = OpenSslParse(der);
      ASN1_INTEGER* serial = OpenSslSerial(std::string("\x01", 1));
      OpenSslRevoked(crl, serial);  // the first lookup sorts
      break;
    }
    case 2: {
      static mbedtls_x509_crl crl;
      mbedtls_x509_crl_init(&crl);
      mbedtls_x509_crl_parse_der(&crl, reinterpret_cast<const unsigned char*>(der.data()),
                                 der.size());
      break;
    }
    default: {
      std::vector<std::string_view> sorted = FloorWalk(der);
      benchmark::DoNotOptimize(sorted.data());
    }
  }
  const long peak = StatusKb("VmHWM:");
  std::printf("%.3f\n", (static_cast<double>(peak - before) * 1024.0 + der.size()) / 1e6);
  return 0;
}

double PeakMegabytes(const std::string& file, int which) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    const std::string w = std::to_string(which);
    execl("/proc/self/exe", "crl_bench", "--peak", w.c_str(), file.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char text[64] = {};
  const ssize_t n = read(fds[0], text, sizeof(text) - 1);
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return n > 0 ? std::strtod(text, nullptr) : -1;
}

const std::string& ListFile(int list) {
  static std::string files[2];
  if (files[list].empty()) {
    files[list] = "/tmp/crl_bench_" + std::to_string(getpid()) + "_" + std::to_string(list) + ".der";
    std::ofstream(files[list], std::ios::binary) << List(list).der;
  }
  return files[list];
}

// --- PEM ------------------------------------------------------------------------

// The list as PEM: 64 characters a line, as openssl crl -outform PEM writes.
std::string PemOf(const std::string& der) {
  std::string pem = "-----BEGIN X509 CRL-----\n";
  pem.reserve(der.size() / 48 * 65 + 128);
  unsigned char line[68];
  for (size_t at = 0; at < der.size(); at += 48) {
    const int n = EVP_EncodeBlock(line, reinterpret_cast<const unsigned char*>(der.data()) + at,
                                  static_cast<int>(std::min<size_t>(48, der.size() - at)));
    pem.append(reinterpret_cast<const char*>(line), static_cast<size_t>(n));
    pem += '\n';
  }
  pem += "-----END X509 CRL-----\n";
  return pem;
}

const std::string& PemText(int list) {
  static std::string texts[2];
  if (texts[list].empty()) texts[list] = PemOf(List(list).der);
  return texts[list];
}

const std::string& PemFile(int list) {
  static std::string files[2];
  if (files[list].empty()) {
    files[list] = "/tmp/crl_bench_" + std::to_string(getpid()) + "_" + std::to_string(list) + ".pem";
    std::ofstream(files[list], std::ios::binary) << PemText(list);
  }
  return files[list];
}

// Runs `args` (searched on PATH) with its output discarded; the CPU seconds
// (user + system) of the whole process from wait4, or -1 when it could not
// run or exited with a status not in `accepted`.
double ChildCpuSeconds(const std::vector<std::string>& args, std::initializer_list<int> accepted) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      std::find(accepted.begin(), accepted.end(), WEXITSTATUS(status)) == accepted.end()) {
    return -1;
  }
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// range(0) the list, range(1) the command: 0 kro-host on the DER, 1 kro-host
// on the PEM, 2 openssl crl on the DER, 3 openssl crl on the PEM. The time
// reported is the child's CPU time.
enum ProcessCommand { kHostDer = 0, kHostPem = 1, kOpenSslDer = 2, kOpenSslPem = 3 };

void BM_Process_Cpu(benchmark::State& state) {
  const int list = static_cast<int>(state.range(0));
  const auto command = static_cast<ProcessCommand>(state.range(1));
  const bool pem = command == kHostPem || command == kOpenSslPem;
  const std::string& file = pem ? PemFile(list) : ListFile(list);
  std::vector<std::string> args;
  if (command == kHostDer || command == kHostPem) {
    // Exit status 0: not revoked, 3: revoked.
    args = {KRO_HOST_PROGRAM, "crl", "--serial", "01", file};
  } else {
    args = {"openssl", "crl", "-inform", pem ? "PEM" : "DER", "-noout", "-in", file};
  }
  for (auto _ : state) {
    const double cpu = ChildCpuSeconds(args, {0, 3});
    if (cpu < 0) {
      state.SkipWithError((args[0] + " failed on " + file).c_str());
      break;
    }
    state.SetIterationTime(cpu);
  }
  static const char* kNames[] = {"kro-host DER", "kro-host PEM", "openssl crl DER",
                                 "openssl crl PEM"};
  state.SetLabel(std::string(ListName(list)) + " " + kNames[command] + " (CPU)");
}

// In-process: the module's decode + index of the PEM text (its loader
// decodes the body), and OpenSSL reading the same text.
void BM_Module_DecodeIndexPem(benchmark::State& state) {
  const int list = static_cast<int>(state.range(0));
  const std::string& pem = PemText(list);
  for (auto _ : state) {
    const int32_t h = ModuleDecode(pem);
    state.PauseTiming();
    Module().Release(h);
    state.ResumeTiming();
  }
  state.SetLabel(ListName(list));
}

void BM_OpenSSL_PemRead(benchmark::State& state) {
  const int list = static_cast<int>(state.range(0));
  const std::string& pem = PemText(list);
  for (auto _ : state) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509_CRL* crl = PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr);
    if (crl == nullptr) state.SkipWithError("OpenSSL refused the PEM");
    state.PauseTiming();
    X509_CRL_free(crl);
    BIO_free(bio);
    state.ResumeTiming();
  }
  state.SetLabel(ListName(list));
}

void BM_PeakMemory(benchmark::State& state) {
  const int list = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  double mb = 0;
  for (auto _ : state) mb = PeakMegabytes(ListFile(list), which);
  state.counters["peak_MB"] = mb;
  static const char* kNames[] = {"module", "OpenSSL", "mbedTLS", "floor"};
  state.SetLabel(std::string(ListName(list)) + " " + kNames[which]);
}

void Lists(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}
void LookupArgs(benchmark::internal::Benchmark* b) {
  b->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);
}
constexpr size_t kScaleCounts[] = {10000, kEntries, 4000000};
// One registration per size: the iterations differ.
template <size_t kCount>
void ScaleArgs(benchmark::internal::Benchmark* b) {
  b->Args({static_cast<int64_t>(kCount), kWarm})
      ->Args({static_cast<int64_t>(kCount), kCold})
      ->Iterations(ScaleIterations(kCount))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}
void PeakArgs(benchmark::internal::Benchmark* b) {
  for (int list = 0; list < 2; ++list) {
    for (int which = 0; which < 4; ++which) b->Args({list, which});
  }
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

void ProcessArgs(benchmark::internal::Benchmark* b) {
  for (int list = 0; list < 2; ++list) {
    for (int command = kHostDer; command <= kOpenSslPem; ++command) b->Args({list, command});
  }
  b->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Module_DecodeIndex)->Apply(Lists);
BENCHMARK(BM_OpenSSL_Parse)->Apply(Lists);
BENCHMARK(BM_OpenSSL_ParseFirstLookup)->Apply(Lists);
BENCHMARK(BM_MbedTLS_Parse)->Apply(Lists);
BENCHMARK(BM_Floor_WalkSort)->Apply(Lists);
BENCHMARK(BM_Module_DecodeIndexPem)->Apply(Lists);
BENCHMARK(BM_OpenSSL_PemRead)->Apply(Lists);
BENCHMARK(BM_Process_Cpu)->Apply(ProcessArgs);
BENCHMARK(BM_Module_Lookup)->Apply(LookupArgs);
BENCHMARK(BM_OpenSSL_Lookup)->Apply(LookupArgs);
BENCHMARK(BM_MbedTLS_Lookup)->Apply(LookupArgs)->Iterations(2);
BENCHMARK(BM_Floor_Lookup)->Apply(LookupArgs);
// After the others: the warm runs fix glibc's allocation thresholds for
// the rest of the process.
BENCHMARK(BM_Module_DecodeIndexScale)->Apply(ScaleArgs<10000>);
BENCHMARK(BM_Module_DecodeIndexScale)->Apply(ScaleArgs<kEntries>);
BENCHMARK(BM_Module_DecodeIndexScale)->Apply(ScaleArgs<4000000>);
BENCHMARK(BM_PeakMemory)->Apply(PeakArgs);

// Keeps what the ratios need and prints them after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      time_ms_[name] = run.GetAdjustedRealTime();
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) rate_[name] = items->second.value;
      const auto perEntry = run.counters.find("per_entry_ns");
      if (perEntry != run.counters.end()) perEntry_[name] = perEntry->second.value;
      const auto peak = run.counters.find("peak_MB");
      if (peak != run.counters.end()) peak_[name] = peak->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios against OpenSSL (targets: decode+index <= 0.25 x parse+first lookup, "
                "lookups >= 5 x, peak memory <= 0.5 x)\n");
    for (int list = 0; list < 2; ++list) {
      const std::string l = std::to_string(list);
      const std::string suffix = "/" + l + "/iterations:3/real_time";
      const double module = Get(time_ms_, "BM_Module_DecodeIndex" + suffix);
      const double openssl = Get(time_ms_, "BM_OpenSSL_ParseFirstLookup" + suffix);
      std::printf("%-10s decode+index %8.1f ms / OpenSSL parse+first lookup %8.1f ms = %.3f\n",
                  ListName(list), module, openssl, openssl > 0 ? module / openssl : 0.0);
      for (int present = 1; present >= 0; --present) {
        const std::string args = "/" + l + "/" + std::to_string(present);
        const double m = Get(rate_, "BM_Module_Lookup" + args);
        const double o = Get(rate_, "BM_OpenSSL_Lookup" + args);
        std::printf("%-10s lookups %-7s %8.2f M/s / OpenSSL %8.2f M/s = %.2f\n", ListName(list),
                    present != 0 ? "present" : "absent", m / 1e6, o / 1e6, o > 0 ? m / o : 0.0);
      }
      const double pm = Get(peak_, "BM_PeakMemory/" + l + "/0/iterations:1");
      const double po = Get(peak_, "BM_PeakMemory/" + l + "/1/iterations:1");
      std::printf("%-10s peak memory %8.1f MB / OpenSSL %8.1f MB = %.3f\n", ListName(list), pm, po,
                  po > 0 ? pm / po : 0.0);
    }
    std::printf("\nPEM against DER and against OpenSSL on the same PEM (targets: kro-host "
                "PEM <= 2.0 x DER, kro-host PEM <= 0.5 x openssl crl PEM; CPU of the whole "
                "process)\n");
    for (int list = 0; list < 2; ++list) {
      const auto cpu = [this, list](int command) {
        return Get(time_ms_, "BM_Process_Cpu/" + std::to_string(list) + "/" +
                                 std::to_string(command) + "/iterations:3/manual_time");
      };
      const double hostPem = cpu(kHostPem);
      const double hostDer = cpu(kHostDer);
      const double sslPem = cpu(kOpenSslPem);
      const double sslDer = cpu(kOpenSslDer);
      std::printf("%-10s kro-host CPU PEM %8.1f ms / DER %8.1f ms = %.2f\n", ListName(list),
                  hostPem, hostDer, hostDer > 0 ? hostPem / hostDer : 0.0);
      std::printf("%-10s kro-host CPU PEM %8.1f ms / openssl crl PEM %8.1f ms = %.3f\n",
                  ListName(list), hostPem, sslPem, sslPem > 0 ? hostPem / sslPem : 0.0);
      std::printf("%-10s kro-host CPU DER %8.1f ms / openssl crl DER %8.1f ms = %.3f\n",
                  ListName(list), hostDer, sslDer, sslDer > 0 ? hostDer / sslDer : 0.0);
      const std::string suffix = "/" + std::to_string(list) + "/iterations:3/real_time";
      const double modulePem = Get(time_ms_, "BM_Module_DecodeIndexPem" + suffix);
      const double moduleDer = Get(time_ms_, "BM_Module_DecodeIndex" + suffix);
      const double readPem = Get(time_ms_, "BM_OpenSSL_PemRead" + suffix);
      std::printf("%-10s in-process decode+index PEM %8.1f ms / DER %8.1f ms = %.2f; / OpenSSL "
                  "PEM_read_bio_X509_CRL %8.1f ms = %.3f\n",
                  ListName(list), modulePem, moduleDer, moduleDer > 0 ? modulePem / moduleDer : 0.0,
                  readPem, readPem > 0 ? modulePem / readPem : 0.0);
    }
    for (int memory : {kWarm, kCold}) {
      const auto name = [memory](size_t count) {
        return "BM_Module_DecodeIndexScale/" + std::to_string(count) + "/" +
               std::to_string(memory) + "/iterations:" + std::to_string(ScaleIterations(count)) +
               "/real_time";
      };
      const char* label = memory == kCold ? "cold" : "warm";
      const double t1 = Get(time_ms_, name(kEntries));
      const double t4 = Get(time_ms_, name(4000000));
      std::printf("random %s decode+index 4,000,000 entries %8.1f ms / 1,000,000 %8.1f ms = %.2f "
                  "(target <= 4.5)\n",
                  label, t4, t1, t1 > 0 ? t4 / t1 : 0.0);
      for (size_t count : kScaleCounts) {
        std::printf("random %s decode+index per entry at %8zu entries: %6.1f ns\n", label, count,
                    Get(perEntry_, name(count)));
      }
    }
  }

 private:
  static double Get(const std::map<std::string, double>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> time_ms_;
  std::map<std::string, double> rate_;
  std::map<std::string, double> peak_;
  std::map<std::string, double> perEntry_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return PeakChild(std::atoi(argv[2]), argv[3]);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--write-crl") == 0) {
      std::ofstream(argv[i + 1], std::ios::binary) << List(0).der;
      std::printf("wrote %zu bytes to %s\n", List(0).der.size(), argv[i + 1]);
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  List(0);
  List(1);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int list = 0; list < 2; ++list) {
    std::remove(ListFile(list).c_str());
    std::remove(PemFile(list).c_str());
  }
  return 0;
}
