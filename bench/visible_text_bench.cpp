// The text kro-host prints from an input, made safe for a terminal, beside a
// plain copy of the same octets (the floor) and the character-by-character
// form of the same rule, in one run:
//   - a long hex text (16 MiB of hex digits, as a tbsCertList's line): no
//     octet needs an escape;
//   - text holding escapes: names with UTF-8 letters, a backslash, a control
//     and a reordering character in every 69 octets;
//   - VisibleText (a new string), WriteVisibleText (to /dev/null, fully
//     buffered), the character rule, and std::string's copy of the octets;
//   - hex of 8 MiB of octets made whole (Krnl::HexText) beside written in
//     pieces (WriteHexText), as a list's tbsDer line is shown.
// After the run the ratios to the copy and to the character rule are
// printed.
//
//   visible_text_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "host/hex_output.h"
#include "host/visible_text.h"
#include "kernel/asn1/text_codecs.h"
#include "tests/host/visible_text_reference.h"

namespace {

enum Text { kHex = 0, kEscapes = 1 };

const char* TextName(int text) { return text == kHex ? "hex" : "escapes"; }

const std::string& TextOf(int text) {
  static const std::string texts[2] = {
      [] {
        std::string hex;
        for (size_t i = 0; hex.size() < (16u << 20); ++i) {
          hex.push_back("0123456789ABCDEF"[i * 7 % 16]);
        }
        return hex;
      }(),
      [] {
        // 69 octets: 57 plain, an umlaut (2), a backslash, ESC, U+202E (3),
        // a euro sign (3), a no-break space (2).
        const std::string piece =
            "CN=M\xC3\xBCller Korvalis Bench, OU=Revoc \\ \x1B[0m\xE2\x80\xAE"
            "ation Euro \xE2\x82\xAC\xC2\xA0 O=Large";
        std::string escapes;
        while (escapes.size() < (16u << 20)) escapes += piece;
        return escapes;
      }()};
  return texts[text];
}

std::FILE* DevNull() {
  static std::FILE* stream = [] {
    std::FILE* s = std::fopen("/dev/null", "w");
    if (s != nullptr) setvbuf(s, nullptr, _IOFBF, BUFSIZ);
    return s;
  }();
  return stream;
}

void Done(benchmark::State& state, size_t octets) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * octets));
  state.SetLabel(TextName(static_cast<int>(state.range(0))));
}

void BM_Copy(benchmark::State& state) {
  const std::string& text = TextOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(copy.data());
  }
  Done(state, text.size());
}

void BM_VisibleText(benchmark::State& state) {
  const std::string& text = TextOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string shown = krohost::VisibleText(text);
    benchmark::DoNotOptimize(shown.data());
  }
  Done(state, text.size());
}

void BM_WriteVisibleText(benchmark::State& state) {
  const std::string& text = TextOf(static_cast<int>(state.range(0)));
  for (auto _ : state) krohost::WriteVisibleText(text, DevNull());
  Done(state, text.size());
}

void BM_CharacterRule(benchmark::State& state) {
  const std::string& text = TextOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string shown = krohost::reference::VisibleText(text);
    benchmark::DoNotOptimize(shown.data());
  }
  Done(state, text.size());
}

const std::string& Octets() {
  static const std::string octets = [] {
    std::string o;
    for (size_t i = 0; o.size() < (8u << 20); ++i) o.push_back(static_cast<char>(i * 131 + 7));
    return o;
  }();
  return octets;
}

void BM_HexMadeWhole(benchmark::State& state) {
  for (auto _ : state) {
    const std::string hex = Krnl::HexText(Octets());
    std::fwrite(hex.data(), 1, hex.size(), DevNull());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Octets().size()));
}

void BM_HexWrittenInPieces(benchmark::State& state) {
  for (auto _ : state) krohost::WriteHexText(Octets(), DevNull());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Octets().size()));
}

void Texts(benchmark::internal::Benchmark* b) {
  b->Arg(kHex)->Arg(kEscapes)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Copy)->Apply(Texts);
BENCHMARK(BM_VisibleText)->Apply(Texts);
BENCHMARK(BM_WriteVisibleText)->Apply(Texts);
BENCHMARK(BM_CharacterRule)->Apply(Texts);
BENCHMARK(BM_HexMadeWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexWrittenInPieces)->Unit(benchmark::kMillisecond);

// Keeps each run's time and prints the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred) time_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nAgainst a plain copy of the same octets and the character rule\n");
    for (int text : {kHex, kEscapes}) {
      const auto t = [this, text](const char* name) {
        const auto it = time_.find(std::string(name) + "/" + std::to_string(text));
        return it == time_.end() ? 0.0 : it->second;
      };
      const double copy = t("BM_Copy");
      const double shown = t("BM_VisibleText");
      const double written = t("BM_WriteVisibleText");
      const double rule = t("BM_CharacterRule");
      std::printf("%-8s VisibleText %8.2f ms / copy %8.2f ms = %5.2f; WriteVisibleText / copy = "
                  "%5.2f; character rule / VisibleText = %5.1f\n",
                  TextName(text), shown, copy, copy > 0 ? shown / copy : 0.0,
                  copy > 0 ? written / copy : 0.0, shown > 0 ? rule / shown : 0.0);
    }
    const double whole = time_["BM_HexMadeWhole"];
    const double pieces = time_["BM_HexWrittenInPieces"];
    std::printf("hex      written in pieces %8.2f ms / made whole %8.2f ms = %5.2f\n", pieces,
                whole, whole > 0 ? pieces / whole : 0.0);
  }

 private:
  std::map<std::string, double> time_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
