#!/usr/bin/env bash
# The memory section of bench/results.md, for bench/run: Program on 1, 2, 4
# and 8 simulated radios, resident and locked memory once the senders run,
# side by side, each added port measured from the single port of the same
# run (four runs of about 8 s). The journal of these runs goes to a
# temporary folder.
set -euo pipefail
build=${1:?usage: bench/memory_report.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Each run in a process of its own, so that no run finds the memory of the
# one before it.
for ports in 1 2 4 8; do
  XDG_STATE_HOME=$tmp/state "$build/bench/memory_bench" --benchmark_filter="BM_Memory/$ports/" \
    --benchmark_format=json --benchmark_out="$tmp/memory-$ports.json" >/dev/null
done
python3 - "$tmp"/memory-*.json <<'PY'
import json, sys
runs = sorted((b for f in sys.argv[1:] for b in json.load(open(f))["benchmarks"] if "error_occurred" not in b),
              key=lambda b: b["ports"])
print("## Memory of Program, one port and several (bench/memory_bench.cpp)")
print()
print("Program on 1, 2, 4 and 8 pseudo-terminals, each held by its own `qm590-sim`; the figures are")
print("the process's resident (VmRSS) and locked (VmLck) memory once every port's sender has started")
print("and sent 10 blocks. The reference of each row is the single port of the same run; the")
print("process's resident memory just before the box set-ups is given beside it.")
print()
print("Goals: the single port at most 6 MiB resident and 8 MiB locked; each added port at most 1 MiB")
print("more of each, measured from the single port's figure. A ratio divides a figure by its goal.")
print()
print("| ports | resident before, MiB | resident, MiB | locked, MiB | resident per added port, KiB | locked per added port, KiB | ratio to goal (resident / locked) |")
print("|---|---|---|---|---|---|---|")
single = next((b for b in runs if int(b["ports"]) == 1), None)
failed = []
for b in runs:
    n = int(b["ports"])
    mib = lambda k: f"{k / 1024:.2f}"
    if n == 1:
        ratios = (b["resident_kib"] / (6 * 1024), b["locked_kib"] / (8 * 1024))
        per = ("-", "-")
    else:
        added = ((b["resident_kib"] - single["resident_kib"]) / (n - 1), (b["locked_kib"] - single["locked_kib"]) / (n - 1))
        ratios = (added[0] / 1024, added[1] / 1024)
        per = (f"{added[0]:.0f}", f"{added[1]:.0f}")
    print(f"| {n} | {mib(b['resident_before_kib'])} | {mib(b['resident_kib'])} | {mib(b['locked_kib'])} | "
          f"{per[0]} | {per[1]} | {ratios[0]:.2f} / {ratios[1]:.2f} |")
    if max(ratios) > 1: failed.append(f"{n} port{'s' if n > 1 else ''}")
    if b.get("label"): print(f"\n{n} ports: {b['label']}\n")
missing = 4 - len(runs)
print()
if missing or not single: print(f"{missing} of the 4 runs did not complete (see the benchmark's output).")
print("Goals met." if not failed and not missing and single else "Goals not met: " + ", ".join(failed) + ".")
print()
print("Run: `bench/memory_report.sh build` (or `bench/run`).")
print()
PY
