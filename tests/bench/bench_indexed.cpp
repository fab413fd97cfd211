// Keyed reads of one menu level: eight reads by key on a file made like the parameter file
// (173-character records, key 1-5, the demo's record kinds), inside one read batch and with a
// transaction each. The target for the eight reads of a batch together is under 50 us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files.h"
#include "indexed.h"

namespace {

namespace fs = std::filesystem;

struct ParamFile {
  fs::path dir;
  vantm::DosNames names;
  vantm::IndexedFile file{names, 173, 0, 5};

  ParamFile() {
    std::string tmpl = (fs::temp_directory_path() / "vantm-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    names.mapDrive('C', dir.string());
    vantm::IndexedFile out(names, 173, 0, 5);
    if (!out.open("C:\\PARAMET", vantm::OpenMode::Output).ok()) std::abort();
    // Task rows of 11 applications x 8 sub-menus x 8 rows, sub-menu rows, menu entries.
    const char letters[] = "TSOCPVMEBLN";
    for (char l : std::string(letters)) {
      for (int s = 1; s <= 8; ++s) {
        for (int t = 1; t <= 8; ++t) {
          std::string r(173, ' ');
          std::snprintf(r.data(), 6, "Z3%c%d%d", l, s, t);
          r[5] = ' ';
          r.replace(19, 16, "Tarea de prueba ");
          out.write(r.data());
        }
        std::string r(173, ' ');
        std::snprintf(r.data(), 6, "Z4%c%c%d", l, 'X', s);
        r[5] = ' ';
        out.write(r.data());
      }
    }
    out.close();
    if (!file.open("C:\\PARAMET", vantm::OpenMode::Input).ok()) std::abort();
  }
  ~ParamFile() {
    file.close();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void eightReads(benchmark::State& state) {
    std::string r(173, ' ');
    r.replace(0, 4, "Z3T3");
    for (char d = '1'; d <= '8'; ++d) {
      r[4] = d;
      if (!file.read(r.data()).ok()) state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(r.data());
  }
};

ParamFile& paramFile() {
  static ParamFile p;
  return p;
}

void EightKeyedReadsInOneBatch(benchmark::State& state) {
  auto& p = paramFile();
  for (auto _ : state) {
    p.file.beginReadBatch();
    p.eightReads(state);
    p.file.endReadBatch();
  }
}
BENCHMARK(EightKeyedReadsInOneBatch)->Unit(benchmark::kMicrosecond);

void EightKeyedReadsATransactionEach(benchmark::State& state) {
  auto& p = paramFile();
  for (auto _ : state) p.eightReads(state);
}
BENCHMARK(EightKeyedReadsATransactionEach)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
