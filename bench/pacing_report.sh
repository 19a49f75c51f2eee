#!/usr/bin/env bash
# The pacing section of bench/results.md, for bench/run: one minute of a
# pass idle and loaded, beside the bare loop of the same run (about 3 min).
set -euo pipefail
"$1/bench/serial_pass_bench"
