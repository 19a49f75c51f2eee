#!/usr/bin/env python3
"""Start-up time and peak memory of whole qm590 processes, each against a
reference program measured in the same run and the same harness.

- The full-screen tool, from fork to its first screen on an 80x25
  pseudo-terminal, against `dialog --msgbox` drawing its box there.
- check, encode, decode and sheet on a data file of thirteen channels, against
  /bin/true.

Every figure is min / median / max over the runs; the ratio column divides
each statistic by the reference's same statistic. Peak memory is the
process's maximum resident set (wait4's ru_maxrss).

usage: startup_bench.py BUILD/qm590 [--runs N]   (prints a Markdown section;\nBUILD/bench/process_probe does the measuring)
"""
import os
import statistics
import sys
import tempfile

RUNS = 7


PROBE = None  # build/bench/process_probe: runs one program, prints "ms peak_kib"


def probe(args, cwd):
    import subprocess
    out = subprocess.run([PROBE] + args, cwd=cwd, capture_output=True, text=True,
                         env=dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8"))
    if out.returncode != 0:
        sys.exit(f"startup_bench: {' '.join(args)}: {out.stderr.strip()}")
    ms, kib = out.stdout.split()
    return float(ms), int(kib) / 1024.0


def screen_run(argv, marker, cwd):
    """Time from fork to the moment `marker` has been written to the terminal."""
    return probe(["--screen", marker] + argv, cwd)


def command_run(argv, cwd):
    return probe(argv, cwd)


def thirteen_channels(source, target):
    """A data file with all thirteen channels programmed, from one channel of
    a fixture: its block (14 lines from line 23) on 146.025 + n x 25 kHz."""
    lines = open(source, newline="").read().split("\r\n")
    block = lines[22:36]
    out = lines[:22]
    for n in range(13):
        f = f" {146.025 + 0.025 * n:.3f} "
        out += [f, f] + block[2:]
    out += lines[22 + 13 * 14:]
    with open(target, "w", newline="") as fh:
        fh.write("\r\n".join(out))


def stats(values):
    return min(values), statistics.median(values), max(values)


def row(name, unit, figures, reference):
    f = stats(figures)
    r = stats(reference)
    ratio = " / ".join(f"{a / b:.2f}" for a, b in zip(f, r))
    text = " / ".join(f"{v:.1f}" for v in f)
    return f"| {name} | {text} {unit} | {ratio} |"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    global PROBE
    qm590 = os.path.abspath(sys.argv[1])
    PROBE = os.path.join(os.path.dirname(qm590), "bench", "process_probe")
    runs = RUNS
    if "--runs" in sys.argv:
        runs = int(sys.argv[sys.argv.index("--runs") + 1])
    here = os.path.dirname(os.path.abspath(__file__))
    fixture = os.path.join(here, "..", "tests", "data", "band-v-2k5.dat")
    work = tempfile.mkdtemp(prefix="qm590-startup-")
    data = os.path.join(work, "FLEET.DAT")
    thirteen_channels(fixture, data)
    command_run([qm590, "check", data], work)
    command_run([qm590, "encode", data, "-o", os.path.join(work, "fleet.img")], work)

    screen = {"qm590": ([], []), "dialog": ([], [])}
    # The output goes to standard output (here /dev/null); the "to a file" rows
    # add the replacement of a file on disk, whose fsync is the disk's time.
    argvs = {
        "true": ["/bin/true"],
        "check": [qm590, "check", data],
        "encode": [qm590, "encode", data, "-o", "-"],
        "decode": [qm590, "decode", os.path.join(work, "fleet.img"), "-o", "-"],
        "sheet": [qm590, "sheet", data, "-o", "-"],
        "encode to a file": [qm590, "encode", data, "-o", os.path.join(work, "out.img")],
        "decode to a file": [qm590, "decode", os.path.join(work, "fleet.img"), "-o", os.path.join(work, "OUT.DAT")],
    }
    commands = {c: ([], []) for c in argvs}
    dialog = "/usr/bin/dialog"
    # Interleaved, so that a change of the machine's load falls on both sides.
    for _ in range(runs):
        for name, argv, marker in (
            ("qm590", [qm590, "--com1", "none", "--com2", "none"], "** QM590"),
            ("dialog", [dialog, "--msgbox", "The radio is programmed.", "8", "40"], "programmed."),
        ):
            t, m = screen_run(argv, marker, work)
            screen[name][0].append(t)
            screen[name][1].append(m)
        for name, argv in argvs.items():
            t, m = command_run(argv, work)
            commands[name][0].append(t)
            commands[name][1].append(m)

    cpu = "unknown"
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    load = open("/proc/loadavg").read().split()[0]
    print("## Start-up and memory of whole processes (bench/startup_bench.py)")
    print()
    print(f"{runs} runs of each, interleaved; {cpu}, {os.cpu_count()} CPUs, load average {load}.")
    print("Figures are min / median / max; the ratio divides each by the reference's.")
    print()
    print("| figure | measured | ratio to reference |")
    print("|---|---|---|")
    q, d = screen["qm590"], screen["dialog"]
    print(f"| reference: `dialog --msgbox`, fork to box on screen | "
          f"{' / '.join(f'{v:.1f}' for v in stats(d[0]))} ms | 1 |")
    print(row("full-screen tool, fork to first screen", "ms", q[0], d[0]))
    print(f"| reference: `dialog` peak memory | {' / '.join(f'{v:.1f}' for v in stats(d[1]))} MiB | 1 |")
    print(row("full-screen tool, peak memory", "MiB", q[1], d[1]))
    t = commands["true"]
    print(f"| reference: `/bin/true`, whole process | {' / '.join(f'{v:.2f}' for v in stats(t[0]))} ms | 1 |")
    for name in argvs:
        if name != "true":
            print(row(f"`qm590 {name}`, 13 channels, whole process", "ms", commands[name][0], t[0]))
    print(f"| reference: `/bin/true` peak memory | {' / '.join(f'{v:.1f}' for v in stats(t[1]))} MiB | 1 |")
    for name in argvs:
        if name != "true":
            print(row(f"`qm590 {name}`, peak memory", "MiB", commands[name][1], t[1]))
    print()
    print("Goals: first screen <= 1.0 x dialog, its peak memory <= 1.5 x dialog; each command "
          "<= 3 x /bin/true in time and at most 4 MiB peak. The commands write to standard "
          "output; writing a file adds its fsync, which waits for the disk and is kept on "
          "purpose: a data file is on the disk before the command says it is done.")
    print()
    print(f"Run: `python3 bench/startup_bench.py build/qm590` (or `bench/run`).")


if __name__ == "__main__":
    main()
