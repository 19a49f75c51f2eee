#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: unit and dialog
# tests, end-to-end tests in tmux, the unit tests again under ASan and UBSan,
# and a short run of every fuzz target.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
scripts/setup
jobs=$(nproc)

scripts/build build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

scripts/build build-asan -DQM590_SANITIZE=ON -DQM590_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit --timeout 300

if compgen -G "fuzz/*_fuzz.cpp" >/dev/null; then
  CXX=clang++ scripts/build build-fuzz -DQM590_FUZZ=ON -DQM590_TESTS=OFF -DQM590_BENCH=OFF
  fuzz/run-all build-fuzz
fi

# What was skipped, and why: a skip that starts happening on some machine
# is seen here.
tests/skipped.sh build build-asan
