// Programs called by name: what one call costs when the module is loaded for it and released
// after it (as the desk utilities do), and when it stays loaded (as application modules do).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "programs.h"

namespace {

const std::string kModules = std::string(VANTM_TEST_BINARY_DIR) + "/modules";

void BM_CallAndRelease(benchmark::State& state) {
  vantm::Programs programs;
  programs.setModuleDirectory(kModules);
  std::array<char, 5352> record{};
  void* args[] = {record.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(programs.call("TESTMOD", args));
    programs.release("TESTMOD");
  }
  if (programs.loadFailed()) state.SkipWithError(programs.lastLoadError().c_str());
}
BENCHMARK(BM_CallAndRelease)->Unit(benchmark::kMicrosecond);

void BM_CallLoaded(benchmark::State& state) {
  vantm::Programs programs;
  programs.setModuleDirectory(kModules);
  std::array<char, 5352> record{};
  void* args[] = {record.data()};
  for (auto _ : state) benchmark::DoNotOptimize(programs.call("TESTMOD", args));
  if (programs.loadFailed()) state.SkipWithError(programs.lastLoadError().c_str());
}
BENCHMARK(BM_CallLoaded)->Unit(benchmark::kMicrosecond);

void BM_LookUp(benchmark::State& state) {
  vantm::Programs programs;
  programs.setModuleDirectory(kModules);
  for (auto _ : state) benchmark::DoNotOptimize(programs.exists("DEMOAPP1"));
}
BENCHMARK(BM_LookUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
