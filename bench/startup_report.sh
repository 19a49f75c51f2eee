#!/usr/bin/env bash
# The start-up and memory section of bench/results.md, for bench/run: whole
# processes of the program beside their references (bench/startup_bench.py).
set -euo pipefail
build=${1:?usage: bench/startup_report.sh BUILD_DIR}
python3 "$(cd "$(dirname "$0")" && pwd)/startup_bench.py" "$build/qm590"
echo
