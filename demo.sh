#!/usr/bin/env bash
# Try Program and Read with no radio: qm590-sim plays the PB770 box and the
# QM590 radio on a pseudo-terminal, and the program uses it as COM1.
#
#   ./demo.sh [IMAGE]
#
# Program sends the data to the simulated radio (about 11 minutes for the
# seven passes; Esc stops after the block in progress). Read then gets back
# what the radio was last programmed with, or IMAGE (a raw image file of
# 17424 bytes, or a .DAT data file) when one is given.
#
# The program works in a fresh temporary directory. When the program ends,
# the demo prints what the simulated radio saw and removes that directory,
# unless a data file was saved there: then it is kept, and the demo says
# where it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  # The comment at the top, whole: every line from the second to the first
  # that is not a comment.
  sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
send=()
if [ $# -gt 0 ]; then
  [ -r "$1" ] || { echo "demo.sh: $1: cannot read the image" >&2; exit 2; }
  send=(--send "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")")
fi

# The same set-up as ./run.sh: what is missing is installed, what changed is built.
"$here/scripts/setup"
"$here/scripts/build" build >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/qm590-demo.XXXXXX")
sim=
# On every way out: the simulator stops, and the directory goes away unless
# it holds a data file someone saved.
finish() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  if compgen -G "$work/*.[dD][aA][tT]" >/dev/null; then
    echo "demo.sh: the working directory $work is kept: it holds the data files saved there." >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
# The radio starts sending 2 s after the box set-up when the program sends no
# image: time enough to answer the instruction box of Read.
"$here/build/qm590-sim" --echo --after 2 --image-out "$work/programmed.img" "${send[@]}" \
  >"$work/device" 2>"$work/sim.log" &
sim=$!

for _ in $(seq 50); do
  [ -s "$work/device" ] && break
  sleep 0.1
done
device=$(head -n 1 "$work/device")
if [ -z "$device" ]; then
  echo "demo.sh: qm590-sim did not start:" >&2
  cat "$work/sim.log" >&2
  exit 1
fi

cat <<TEXT
The simulated box and radio are on $device (working directory $work).
In the program: Transfer, Program sends the data; Transfer, Read gets it back.
Leave with File, Exit. Press Enter to start.
TEXT
read -r _
(cd "$work" && "$here/build/qm590" --com1 "$device" --com2 none) || true

kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
sim=
echo
echo "What the simulated radio saw:"
cat "$work/sim.log"
