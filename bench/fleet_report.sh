#!/usr/bin/env bash
# The fleet section of bench/results.md, for bench/run: Program on 1, 4 and 8
# simulated radios at once, idle and loaded, each figure beside the single
# port of the same run (six runs of QM590_FLEET_SECONDS, default 30: about
# 4 min). The journal of these runs goes to a temporary folder.
set -euo pipefail
build=${1:?usage: bench/fleet_report.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Each run in a process of its own, so that no run finds the memory of the
# one before it (the stacks of ended threads stay mapped for reuse).
for config in 1/0 4/0 8/0 1/1 4/1 8/1; do
  XDG_STATE_HOME=$tmp/state "$build/bench/fleet_bench" --benchmark_filter="BM_Fleet/$config/" \
    --benchmark_format=json --benchmark_out="$tmp/fleet-${config/\//-}.json" >/dev/null
done
python3 - "$tmp"/fleet-*.json <<'PY'
import json, sys
files = [json.load(open(f)) for f in sys.argv[1:]]
runs = sorted((b for f in files for b in f["benchmarks"] if "error_occurred" not in b),
              key=lambda b: (b["loaded"], b["ports"]))
ctx = files[0]["context"]
print("## Fleet: several radios side by side (bench/fleet_bench.cpp)")
print()
print(f"Run on {ctx['date']}, {ctx['num_cpus']} CPUs. Program on 1, 4 and 8 pseudo-terminals, each held by")
print("its own `qm590-sim`, from the fleet's code: the box set-ups side by side, then each port's")
print("own sending thread; every run stops after its block in progress once its time is over.")
print("Loaded: twice as many busy processes as processors. Times are taken where each write")
print("returns. Min / median / max are over the lines of one run; a ratio compares a run with")
print("the single port of the same load in the same run.")
print()
print("Goals: every line's shortest gap >= 4.94 ms and its mean period within 0.2 % of 5.4925 ms;")
print("processor time <= the single port's times the ports; memory < 1 MiB more per port. The")
print("memory figure is the peak resident memory of the run's process beyond the single port's,")
print("per added port; the single port's row gives its own peak.")
print()
print("| load | ports | shortest gap, ms (min / median / max) | mean period error, % (min / median / max) | largest lateness, ms | CPU, s | CPU / (1 port x ports) | memory per added port, KiB |")
print("|---|---|---|---|---|---|---|---|")
single = {}
for b in runs:
    if int(b["ports"]) == 1:
        single[int(b["loaded"])] = b
failed = []
for b in runs:
    n, loaded = int(b["ports"]), int(b["loaded"])
    ref = single.get(loaded)
    ratio = "-" if not ref or ref["cpu_s"] <= 0 else f"{b['cpu_s'] / (ref['cpu_s'] * n):.2f}"
    growth = b["peak_rss_kib"] if n == 1 or not ref else (b["peak_rss_kib"] - ref["peak_rss_kib"]) / (n - 1)
    print(f"| {'loaded' if loaded else 'idle'} | {n} | "
          f"{b['shortest_gap_min_ms']:.3f} / {b['shortest_gap_median_ms']:.3f} / {b['shortest_gap_max_ms']:.3f} | "
          f"{b['mean_error_min_pct']:+.4f} / {b['mean_error_median_pct']:+.4f} / {b['mean_error_max_pct']:+.4f} | "
          f"{b['largest_lateness_ms']:.3f} | {b['cpu_s']:.3f} | {ratio} | {growth:.0f} |")
    if b["shortest_gap_min_ms"] < 4.94: failed.append(f"{n} ports {'loaded' if loaded else 'idle'}: shortest gap")
    if max(abs(b["mean_error_min_pct"]), abs(b["mean_error_max_pct"])) > 0.2:
        failed.append(f"{n} ports {'loaded' if loaded else 'idle'}: mean period")
    if ratio != "-" and float(ratio) > 1.0: failed.append(f"{n} ports {'loaded' if loaded else 'idle'}: CPU")
    if n > 1 and growth >= 1024: failed.append(f"{n} ports {'loaded' if loaded else 'idle'}: memory")
missing = 6 - len(runs)  # one per configuration
print()
if missing: print(f"{missing} of the 6 runs did not complete (see the benchmark's output).")
print("Goals met." if not failed and not missing else "Goals not met: " + "; ".join(failed) + ".")
print()
print("Run: `bench/fleet_report.sh build` (QM590_FLEET_SECONDS sets the time of each run).")
print()
PY
