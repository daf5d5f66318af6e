#!/usr/bin/env bash
# Builds Ostelin in its checking form (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
# intercept_tls_get_addr=0: the leak checker's reading of libraries' dynamic
# thread-local blocks misreads them and can crash it (scripts/run-ctest.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A program that fails only by the leak checker's own crash at its exit, after
# every test passed, is run once more (scripts/run-ctest.sh says why).
./scripts/run-ctest.sh build/ci --preset ci -j"$(nproc)"
