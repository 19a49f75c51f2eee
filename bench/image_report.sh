#!/usr/bin/env bash
# The radio image section of bench/results.md, for bench/run: the Google
# Benchmark figures of bench/image_bench.cpp beside their reference.
set -euo pipefail
build=${1:?usage: bench/image_report.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/image_bench" --benchmark_repetitions=5 --benchmark_format=json \
  --benchmark_out="$tmp/image.json" >/dev/null
python3 "$here/gbench_table.py" "$tmp/image.json" "Radio image (bench/image_bench.cpp)"
