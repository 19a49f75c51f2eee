#!/usr/bin/env bash
# Try Program and Read with no radio: qm590-sim plays the PB770 box and the
# QM590 radio on a pseudo-terminal, and the program uses it as COM1.
#
#   ./demo.sh [IMAGE]
#
# It sets up and builds as ./run.sh does, then starts the simulator and the
# program in a fresh working directory that holds a sample data file,
# SAMPLE.DAT. In the program: File, Load (F4) offers SAMPLE.DAT; Transfer,
# Program (F6) sends the data to the simulated radio (about 11 minutes for
# the seven passes; Esc or Ctrl-X stops it after the block in progress);
# Transfer, Read (F7) gets back the last whole pass the radio received or,
# before one has come, the image of SAMPLE.DAT (or IMAGE: a raw image file of
# 17424 bytes, or a .DAT data file, when one is given). Leave with File, Exit
# (Ctrl-X).
#
# The simulator checks the box commands and every frame it receives, and when
# the program ends the demo prints what it saw, each Read saying which image
# it sent. qm590-sim --help and man -l docs/man/qm590-sim.1 list its options.
#
# The working directory is a temporary one: the demo removes it at the end,
# unless a data file was saved there (SAMPLE.DAT changed, or another one):
# then it is kept, and the demo says where it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  # The comment at the top, whole: every line from the second to the first
  # that is not a comment.
  sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
if [ $# -gt 1 ] || [[ ${1:-} == -?* ]]; then
  echo "demo.sh: ${1:-}: unknown option, or one image too many" >&2
  echo "usage: ./demo.sh [IMAGE]" >&2
  exit 2
fi
image=
if [ $# -gt 0 ]; then
  [ -r "$1" ] || { echo "demo.sh: $1: cannot read the image" >&2; exit 2; }
  image="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
fi
sample="$here/tests/data/band-v-2k5.dat"

# The same set-up as ./run.sh: what is missing is installed, what changed is
# built. QM590_DEMO_BUILT names a build folder to use as it is (the tests').
bin=${QM590_DEMO_BUILT:-$here/build}
if [ -z "${QM590_DEMO_BUILT:-}" ]; then
  "$here/scripts/setup"
  "$here/scripts/build" build >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qm590-demo.XXXXXX")
cp "$sample" "$work/SAMPLE.DAT"
sim=
# On every way out: the simulator stops, and the directory goes away unless
# it holds a data file someone saved.
finish() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  local saved=
  for f in "$work"/*.[dD][aA][tT]; do
    [ -e "$f" ] || continue
    [ "$f" = "$work/SAMPLE.DAT" ] && cmp -s "$f" "$sample" && continue
    saved=yes
  done
  if [ -n "$saved" ]; then
    echo "demo.sh: the working directory $work is kept: it holds the data files saved there." >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
# The radio starts sending 2 s after the box set-up when the program sends no
# image: time enough to answer the instruction box of Read. It sends the last
# whole pass it received, else the image given, else that of SAMPLE.DAT.
"$bin/qm590-sim" --echo --after 2 --image-out "$work/programmed.img" --send "${image:-$work/SAMPLE.DAT}" \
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
In the program: File, Load (F4) offers SAMPLE.DAT; Transfer, Program (F6) sends
it; Transfer, Read (F7) gets back the last whole pass the radio received, or
before one has come ${image:+$(basename "$image")}${image:-the image of SAMPLE.DAT}.
Leave with File, Exit (Ctrl-X). Press Enter to start.
TEXT
read -r _
(cd "$work" && "$bin/qm590" --com1 "$device" --com2 none) || true

kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
sim=
echo
echo "What the simulated radio saw:"
cat "$work/sim.log"
