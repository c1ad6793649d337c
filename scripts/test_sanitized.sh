#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (CMake
# option HALVORA_SANITIZE) into their own build folder (build-asan/, or
# $ASAN_BUILD_DIR) and runs every test with leak checking on. Any sanitizer
# report fails its test; scripts/lsan.supp names the only leak let through,
# inside a system library.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ASAN_BUILD_DIR:-build-asan}

bash scripts/setup.sh
# The benchmarks are built too: the tests of repair_folder run that tool.
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVORA_SANITIZE=ON \
  -DHALVORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"

# A report ends its program with a status of its own (86): never 1, the
# status repair_folder gives for a photo it could not repair, which a test
# may expect, nor 77, the status CTest reads as skipped.
report_status=86
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:exitcode=$report_status
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=$report_status
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:exitcode=$report_status
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
