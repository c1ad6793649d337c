#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and the sanitizers into their
# own build folder (build-fuzz/, or $FUZZ_BUILD_DIR) and runs each of them
# for the given number of seconds (default 60), growing its corpus in
# <build folder>/corpus/<target>/.
#
#   bash scripts/fuzz.sh [seconds]
#
# A crash, leak, hang or sanitizer report stops that target: its input is
# kept in <build folder>/findings/, named and dumped in the log, and the
# script fails. Turn a finding into a regression fixture and test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}

bash scripts/setup.sh
# Only the two targets are built; the tests are configured for their support
# library.
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVORA_BUILD_FUZZ=ON -DHALVORA_BUILD_TESTS=ON \
  -DHALVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target repair_file_fuzzer segment_fuzzer >/dev/null

# target name, longest input, seed folders. The repair target takes inputs
# of up to 384 KiB, so that every photo of tests/fixtures (the largest is
# 329,277 bytes) reaches it whole, and its minute runs through what only a
# full-size photo's repair reaches. A seed longer than the bound is cut to it,
# and the run says so.
targets=(
  "repair_file 393216 fuzz/seeds/repair tests/fixtures"
  "segment 4096 fuzz/seeds/segment"
)
# The targets write and wipe a few files per input: a memory-backed scratch
# folder keeps that from dominating, and a smaller quarantine keeps the
# address checks from spending most of the time recycling freed memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

failed=0
mkdir -p "$build/findings"
for entry in "${targets[@]}"; do
  read -r target max_len seeds <<<"$entry"
  corpus="$build/corpus/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus"
  cut=$(find $seeds -type f -size +"$max_len"c | wc -l)
  if [ "$cut" -gt 0 ]; then
    echo "fuzz $target: $cut seed(s) longer than $max_len bytes reach the target cut to that length"
  fi
  before=$(date +%s)
  set +e
  QT_QPA_PLATFORM=offscreen "$build/fuzz/${target}_fuzzer" "$corpus" $seeds \
    -dict=fuzz/jpeg.dict -max_len="$max_len" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-" >"$log" 2>&1
  status=$?
  set -e
  echo "fuzz $target: ${seconds}s, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions," \
    "$(grep -E '#[0-9]+.*cov:' "$log" | tail -1 | grep -o 'cov: [0-9]* ft: [0-9]*'), corpus $(ls "$corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz $target: FINDING (exit $status); the fuzzer's report:"
    grep -E -A40 '^==[0-9]+==|runtime error|ALARM|deadly signal|out-of-memory|LeakSanitizer' "$log" | head -80
    find "$build/findings" -type f -newermt "@$before" -name "$target-*" | while read -r finding; do
      echo "fuzz $target: reproducer saved as $finding ($(stat -c %s "$finding") bytes); rerun with:"
      echo "  $build/fuzz/${target}_fuzzer $finding"
      echo "fuzz $target: its bytes, base64 (base64 -d recreates the file):"
      base64 "$finding"
    done
  fi
done
exit "$failed"
