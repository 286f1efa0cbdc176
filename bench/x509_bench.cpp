// Time per certificate of the system store: the certificate module (open
// and decode, then with the <Certificate> XML, close, through its
// FacetTable) beside OpenSSL (d2i_X509 and X509_print_ex into a memory BIO)
// and mbedTLS (mbedtls_x509_crt_parse_der). The "per_cert" counter is the
// time for one certificate; the ratios are printed after the run.
//
//   x509_bench [--store DIR] [benchmark options]
#include <benchmark/benchmark.h>
#include <mbedtls/x509_crt.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "platform/threads/thread_registry.h"

namespace {

// This is the directory scanned for certificates; main replaces it from --store before the first
// call of StoreCertificates, which reads it only once.
std::string g_store = "/etc/ssl/certs";

// The DER of every distinct certificate of the store (bundles split).
const std::vector<std::string>& StoreCertificates() {
  // The list is built on the first call and then kept. Each entry is resolved with canonical, so
  // links to one file lead to the same path, and the set of DER strings drops any certificate
  // already seen, so one present both alone and in a bundle is timed once.
  static const std::vector<std::string> certs = [] {
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(g_store)) {
      std::error_code error;
      const auto real = std::filesystem::canonical(entry.path(), error);
      // Entries that cannot be resolved, and directories or other non-regular targets, are skipped
      // without a message.
      if (error || !std::filesystem::is_regular_file(real)) continue;
      std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(real.c_str(), "rb"), BIO_free);
      if (!bio) continue;
      // PEM blocks are read until none is left, so a bundle yields all of its certificates; each
      // is re-encoded to DER so every benchmark starts from the same bytes.
      while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        unsigned char* der = nullptr;
        const int n = i2d_X509(cert, &der);
        if (n > 0) {
          std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(n));
          if (seen.insert(bytes).second) out.push_back(std::move(bytes));
        }
        OPENSSL_free(der);
        X509_free(cert);
      }
    }
    return out;
  }();
  return certs;
}

// The module is loaded once and never unloaded; a load failure prints the loader's message and
// ends the process with status 1.
const krohost::CertReader& Module() {
  static const krohost::CertReader* reader = [] {
    std::string error;
    auto loaded = krohost::CertReader::Load(KRO_X509_MODULE, &error);
    if (!loaded) {
      std::fprintf(stderr, "x509_bench: %s\n", error.c_str());
      std::exit(1);
    }
    return loaded.release();  // kept loaded until the process ends
  }();
  return *reader;
}

// kIsIterationInvariantRate multiplies `count` by the iterations and divides by the elapsed
// seconds, and kInvert turns that rate into seconds per certificate. For example, 200 certificates
// over 10 iterations in 0.5 s give 4000 per second, shown as 0.00025 s, which Finalize prints as
// 250 us. `bytes` is one pass's total, scaled here by the iterations.
void PerCertificate(benchmark::State& state, size_t count, size_t bytes) {
  state.counters["certs"] = static_cast<double>(count);
  state.counters["per_cert"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// One pass over the store through the module: open, decode, with `xml` the
// <Certificate> text, close. Returns the bytes decoded (or of XML).
size_t KroPass(bool xml) {
  const auto& m = Module();
  size_t bytes = 0;
  for (const std::string& der : StoreCertificates()) {
    int32_t h = -1;
    // A failed Open skips the certificate without Close and adds no bytes, though the certificate
    // still counts in the per-certificate divisor.
    if (m.Open(der, &h) != KRO_OK) continue;
    const bool decoded = m.Decode(h) == KRO_OK;
    // With `xml`, the text is requested whatever Decode returned and its length is counted;
    // without it, only the DER of a decoded certificate is counted.
    if (xml) {
      std::string text;
      m.Text(x509::kSlotGetXml, h, &text);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    } else if (decoded) {
      bytes += der.size();
    }
    m.Close(h);
  }
  return bytes;
}

void BM_KroOpenDecode(benchmark::State& state) {
  size_t bytes = 0;
  // Only the last pass's total is kept; PerCertificate scales it by the iterations.
  for (auto _ : state) bytes = KroPass(false);
  PerCertificate(state, StoreCertificates().size(), bytes);
}

void BM_KroOpenDecodeXml(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = KroPass(true);
  PerCertificate(state, StoreCertificates().size(), bytes);
}

void BM_OpenSslD2iPrint(benchmark::State& state) {
  const auto& certs = StoreCertificates();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& der : certs) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
      // d2i_X509 advances `p`. On a parse failure `cert` is null, the BIO stays empty and adds no
      // bytes, and X509_free accepts the null.
      X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
      BIO* out = BIO_new(BIO_s_mem());
      if (cert != nullptr) X509_print_ex(out, cert, XN_FLAG_COMPAT, X509_FLAG_COMPAT);
      char* text = nullptr;
      bytes += static_cast<size_t>(BIO_get_mem_data(out, &text));
      benchmark::DoNotOptimize(text);
      BIO_free(out);
      X509_free(cert);
    }
  }
  PerCertificate(state, certs.size(), bytes);
}

void BM_MbedTlsParse(benchmark::State& state) {
  const auto& certs = StoreCertificates();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& der : certs) {
      mbedtls_x509_crt crt;
      mbedtls_x509_crt_init(&crt);
      // Only a successful parse adds the DER length; the structure is freed either way.
      if (mbedtls_x509_crt_parse_der(&crt, reinterpret_cast<const unsigned char*>(der.data()),
                                     der.size()) == 0) {
        bytes += der.size();
      }
      benchmark::DoNotOptimize(crt.raw.p);
      mbedtls_x509_crt_free(&crt);
    }
  }
  PerCertificate(state, certs.size(), bytes);
}

BENCHMARK(BM_KroOpenDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KroOpenDecodeXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslD2iPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MbedTlsParse)->Unit(benchmark::kMillisecond);

// Keeps the time per certificate of each run and prints the ratios after it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With --benchmark_repetitions the median counts.
      if (run.error_occurred) continue;
      // Aggregates other than the median are skipped. Results are keyed by function name, so a
      // later run of one function overwrites an earlier one.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("per_cert");
      if (it != run.counters.end()) perCert_[run.run_name.function_name] = it->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // A benchmark that did not run, whether filtered out or failed, reads as 0, and a ratio with a
    // zero denominator prints as 0. The values are seconds, so multiplying by 1e6 gives
    // microseconds.
    const double open = Get("BM_KroOpenDecode");
    const double xml = Get("BM_KroOpenDecodeXml");
    const double openssl = Get("BM_OpenSslD2iPrint");
    const double mbed = Get("BM_MbedTlsParse");
    std::printf("\nTime per certificate (target: open+decode <= 5 x mbedTLS)\n");
    std::printf("open+decode     %8.2f us / mbedTLS parse %8.2f us = %.2f\n", open * 1e6,
                mbed * 1e6, mbed > 0 ? open / mbed : 0.0);
    std::printf("open+decode     %8.2f us / OpenSSL d2i+print %8.2f us = %.3f\n", open * 1e6,
                openssl * 1e6, openssl > 0 ? open / openssl : 0.0);
    std::printf("open+decode+xml %8.2f us / OpenSSL d2i+print %8.2f us = %.3f\n", xml * 1e6,
                openssl * 1e6, openssl > 0 ? xml / openssl : 0.0);
  }

 private:
  double Get(const std::string& name) const {
    const auto it = perCert_.find(name);
    return it == perCert_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> perCert_;
};

}  // namespace

int main(int argc, char** argv) {
  FindCurrentThreadNode();
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // --store and its value are removed before benchmark::Initialize sees the arguments, and a
    // trailing --store with no value is passed on unchanged.
    if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc) {
      g_store = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  // Loading the store here keeps its file reading out of the first benchmark's time, and the run
  // stops with status 1 when no certificate was found.
  if (StoreCertificates().empty()) {
    std::fprintf(stderr, "x509_bench: no certificates in %s\n", g_store.c_str());
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
