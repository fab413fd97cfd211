#!/usr/bin/env bash
# Fuzzes the screen-image code for 20 seconds: any bytes applied as an image must stay inside
# screen memory and the input, and leave every cell outside the clipped rectangle alone.
# Builds the target with clang++ and libFuzzer against the image code, screen memory and the
# code page only. Skips (exit 0) when clang++ or the fuzzer runtime is not installed.
# Usage: test_fuzz_sif.sh <build-dir> <source-dir>
set -uo pipefail
build=${1:?build dir}
src=${2:?source dir}
work=$build/fuzz/sif
mkdir -p "$work"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "SKIP: clang++ is not installed"
  exit 0
fi
probe=$work/probe.cpp
cat >"$probe" <<'CPP'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
CPP
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe" -o "$work/probe" >/dev/null 2>&1; then
  echo "SKIP: the libFuzzer or sanitizer runtime is not installed"
  exit 0
fi

if ! clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" -I"$src/shell/runtime" \
    "$src/tests/fuzz/fuzz_sif.cpp" "$src/shell/runtime/sif.cpp" \
    "$src/shell/runtime/screen.cpp" "$src/shell/runtime/cp437.cpp" \
    -o "$work/fuzz_sif"; then
  echo "FAIL: the fuzz target does not build"
  exit 1
fi

# The fuzzer adds what it finds to its first corpus directory: work on a copy of the seeds.
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
cp "$src"/tests/fuzz/corpus_sif/* "$work/corpus/"

log=$work/fuzz.log
(cd "$work" && ./fuzz_sif -max_total_time=20 -max_len=4300 -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 corpus) >"$log" 2>&1
rc=$?
tail -n 15 "$log"
if [ $rc -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|libFuzzer)|runtime error:|==[0-9]+==ERROR' "$log"; then
  echo "FAIL: the fuzzer found a fault (exit $rc); see $log and the crash-* files in $work"
  exit 1
fi
echo "PASS"
exit 0
