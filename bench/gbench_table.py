#!/usr/bin/env python3
"""Turns Google Benchmark JSON (--benchmark_format=json with repetitions) into
a Markdown table: min / median / max of each benchmark's real time, and each
as a ratio to the benchmark whose name begins with BM_Reference.

usage: gbench_table.py FILE.json TITLE"""
import json
import statistics
import sys


def main():
    data = json.load(open(sys.argv[1]))
    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        times.setdefault(b["run_name"], []).append(b["real_time"])
    unit = data["benchmarks"][0]["time_unit"]
    ref_name = next(n for n in times if n.startswith("BM_Reference"))

    def stats(v):
        return min(v), statistics.median(v), max(v)

    ref = stats(times[ref_name])
    ctx = data["context"]
    print(f"## {sys.argv[2]}")
    print()
    print(f"{len(times[ref_name])} repetitions on {ctx.get('num_cpus')} CPUs at "
          f"{ctx.get('mhz_per_cpu')} MHz, load average {ctx.get('load_avg', ['?'])[0]:.2f}; "
          "qm590 built RelWithDebInfo (-O2). Figures are min / median / max of the real time; "
          "the ratio divides each by the reference's.")
    print()
    print(f"| benchmark | time ({unit}) | ratio to reference |")
    print("|---|---|---|")
    for name, v in times.items():
        s = stats(v)
        ratio = "1" if name == ref_name else " / ".join(f"{a / b:.1f}" for a, b in zip(s, ref))
        label = name.removeprefix("BM_")
        if name == ref_name:
            label = "reference: " + label
        print(f"| {label} | {' / '.join(f'{x:.2f}' for x in s)} | {ratio} |")
    print()


main()
