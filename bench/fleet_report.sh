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
import json, os, sys
files = [json.load(open(f)) for f in sys.argv[1:]]
# Each run is a process of its own: its load average is its file's.
for f in files:
    for b in f["benchmarks"]:
        b["load_avg"] = f["context"].get("load_avg", [0])[0]
runs = sorted((b for f in files for b in f["benchmarks"] if "error_occurred" not in b),
              key=lambda b: (b["loaded"], b["ports"]))
ctx = files[0]["context"]
# The largest load average at which an idle run counts as idle (bench/run sets it).
idle_limit = float(os.environ.get("QM590_BENCH_IDLE_LOAD") or ctx["num_cpus"] / 2)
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
print("processor time of an idle run is judged only when the load average at its start is at most")
print(f"{idle_limit:.1f} (the idle limit); above it the goal is \"not measurable\". The memory figure is")
print("the peak resident memory of a fleet's process beyond that of the fleet with the fewest ports")
print("above one of the same load, per added port. The single port's process has been seen to")
print("peak above the fleets', which says nothing about ports: its peak is in its row, not the base.")
print()
print("| load | ports | load average at the start | shortest gap, ms (min / median / max) | mean period error, % (min / median / max) | largest lateness, ms | CPU, s | CPU / (1 port x ports) | peak memory, KiB | memory per added port, KiB |")
print("|---|---|---|---|---|---|---|---|---|---|")
single, base = {}, {}
for b in runs:
    n, loaded = int(b["ports"]), int(b["loaded"])
    if n == 1:
        single[loaded] = b
    elif loaded not in base:
        base[loaded] = b  # runs are sorted by ports: the smallest fleet
failed, unmeasured = [], []
for b in runs:
    n, loaded = int(b["ports"]), int(b["loaded"])
    name = f"{n} ports {'loaded' if loaded else 'idle'}"
    ref = single.get(loaded)
    ratio = "-" if not ref or ref["cpu_s"] <= 0 else f"{b['cpu_s'] / (ref['cpu_s'] * n):.2f}"
    # An idle run on a busy machine measures the machine, not the fleet.
    busy = not loaded and max(b["load_avg"], ref["load_avg"] if ref else 0) > idle_limit
    if ratio != "-" and n > 1 and busy:
        ratio += f" (not measurable: load {max(b['load_avg'], ref['load_avg']):.1f})"
        unmeasured.append(f"{name}: CPU")
    growth = "-"
    fleet = base.get(loaded)
    if n > 1 and fleet is not None and fleet is not b:
        per_port = (b["peak_rss_kib"] - fleet["peak_rss_kib"]) / (n - int(fleet["ports"]))
        # A peak below the smaller fleet's is noise of the allocator, not memory given back.
        growth = f"{per_port:.0f}" if per_port >= 0 else f"0 (peak {-per_port * (n - int(fleet['ports'])):.0f} KiB below {int(fleet['ports'])} ports)"
        if per_port >= 1024: failed.append(f"{name}: memory")
    print(f"| {'loaded' if loaded else 'idle'} | {n} | {b['load_avg']:.1f} | "
          f"{b['shortest_gap_min_ms']:.3f} / {b['shortest_gap_median_ms']:.3f} / {b['shortest_gap_max_ms']:.3f} | "
          f"{b['mean_error_min_pct']:+.4f} / {b['mean_error_median_pct']:+.4f} / {b['mean_error_max_pct']:+.4f} | "
          f"{b['largest_lateness_ms']:.3f} | {b['cpu_s']:.3f} | {ratio} | {b['peak_rss_kib']:.0f} | {growth} |")
    if b["shortest_gap_min_ms"] < 4.94: failed.append(f"{name}: shortest gap")
    if max(abs(b["mean_error_min_pct"]), abs(b["mean_error_max_pct"])) > 0.2:
        failed.append(f"{name}: mean period")
    if ratio != "-" and not busy and float(ratio) > 1.0: failed.append(f"{name}: CPU")
missing = 6 - len(runs)  # one per configuration
print()
if missing: print(f"{missing} of the 6 runs did not complete (see the benchmark's output).")
print("Goals met" if not failed and not missing else "Goals not met: " + "; ".join(failed), end="")
print(f"; not measurable: {'; '.join(unmeasured)}." if unmeasured else ".")
print()
print("Run: `bench/fleet_report.sh build` (QM590_FLEET_SECONDS sets the time of each run).")
print()
PY
