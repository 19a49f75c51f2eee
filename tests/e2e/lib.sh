# Shared helpers of the end-to-end tests. Each test sources this file
# ($QM590_E2E_LIB), runs the built program ($QM590) in a pane of a tmux server
# of its own, in a directory of its own, and waits for the screen to show what
# it expects: never fixed sleeps. Serial ports are pseudo-terminals that the
# test makes, or "none"; a real serial device is never used.
set -euo pipefail

: "${QM590:?QM590 must name the built program}"

E2E_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qm590-e2e-XXXXXX")  # the program's current directory
E2E_STATE=$(mktemp -d "${TMPDIR:-/tmp}/qm590-e2e-state-XXXXXX")  # what the pane records
E2E_SOCKET="qm590-e2e-$$-$RANDOM"
E2E_TIMEOUT=${E2E_TIMEOUT:-10}  # seconds to wait for a screen
E2E_HELPERS=()                  # process ids of the pseudo-terminal holders
E2E_ENV=()                      # NAME=VALUE settings for the program (TERM, LC_ALL...)
# What the program keeps for its user (the journal) stays with the test.
export XDG_STATE_HOME="$E2E_STATE/state"

e2e_tmux() { tmux -L "$E2E_SOCKET" -f "$E2E_STATE/tmux.conf" "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  local pid
  for pid in "${E2E_HELPERS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if mountpoint -q "$E2E_DIR" 2>/dev/null; then umount -l "$E2E_DIR" 2>/dev/null || true; fi
  chmod -R u+w "$E2E_DIR" 2>/dev/null || true
  rm -rf "$E2E_DIR" "$E2E_STATE"
}
trap e2e_cleanup EXIT

cat >"$E2E_STATE/tmux.conf" <<'EOF'
set -g default-terminal tmux-256color
set -g status off
set -g remain-on-exit on
set -g history-limit 0
EOF

e2e_log() { echo "[$E2E_NAME] $*" >&2; }

e2e_screen() { e2e_tmux capture-pane -p -t e2e 2>/dev/null || true; }

e2e_fail() {
  echo "FAIL [$E2E_NAME]: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen | cat -n >&2
  [ -f "$E2E_STATE/stderr" ] && { echo "--- program stderr ---" >&2; cat "$E2E_STATE/stderr" >&2; }
  exit 1
}

# Ends the test as skipped (CTest reads exit status 77 as a skip).
e2e_skip() {
  echo "SKIP [$E2E_NAME]: $*" >&2
  exit 77
}

e2e_pass() {
  echo "PASS [$E2E_NAME]" >&2
  exit 0
}

# e2e_make_pty VAR: a pseudo-terminal that stays open until the test ends;
# its path goes into the variable VAR.
e2e_make_pty() {
  local out="$E2E_STATE/pty.$RANDOM"
  python3 -c '
import os, sys, time
master, slave = os.openpty()
print(os.ttyname(slave), flush=True)
os.close(slave)
while True:
    time.sleep(3600)
' >"$out" 2>/dev/null </dev/null &
  E2E_HELPERS+=($!)
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$out" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "no pseudo-terminal was made"
    sleep 0.05
  done
  printf -v "$1" '%s' "$(cat "$out")"
}

# e2e_start_sim VAR ARGS...: runs qm590-sim ($QM590_SIM) with ARGS until the
# test ends, its reports in $E2E_STATE/sim.log; the device it plays on goes
# into the variable VAR.
e2e_start_sim() {
  local var=$1
  shift
  "${QM590_SIM:?QM590_SIM must name the built qm590-sim}" "$@" >"$E2E_STATE/sim.out" 2>"$E2E_STATE/sim.log" &
  E2E_HELPERS+=($!)
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$E2E_STATE/sim.out" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the simulator gave no device"
    sleep 0.05
  done
  printf -v "$var" '%s' "$(head -n 1 "$E2E_STATE/sim.out")"
}

# e2e_start [-x COLS] [-y ROWS] ARGS...: runs the program with ARGS in a new
# pane of that size (80x25 unless told), in $E2E_DIR. The pane records the
# terminal settings before and after, the program's process id and its exit
# status. Give --com1 and --com2 every time.
e2e_start() {
  local cols=80 rows=25
  while [ $# -gt 0 ]; do
    case $1 in
      -x) cols=$2; shift 2 ;;
      -y) rows=$2; shift 2 ;;
      *) break ;;
    esac
  done
  rm -f "$E2E_STATE/status" "$E2E_STATE/pid" "$E2E_STATE/stty.before" "$E2E_STATE/stty.after"
  local command
  command=$(printf '%q ' env "${E2E_ENV[@]}" "$QM590" "$@")
  cat >"$E2E_STATE/run" <<EOF
cd $(printf '%q' "$E2E_DIR")
stty -g >$(printf '%q' "$E2E_STATE/stty.before")
sh -c 'echo \$\$ >"\$0"; exec "\$@"' $(printf '%q' "$E2E_STATE/pid") $command 2>$(printf '%q' "$E2E_STATE/stderr")
status=\$?
stty -g >$(printf '%q' "$E2E_STATE/stty.after")
echo \$status >$(printf '%q' "$E2E_STATE/status")
exec sleep 100000
EOF
  e2e_tmux new-session -d -s e2e -x "$cols" -y "$rows" "bash $(printf '%q' "$E2E_STATE/run")"
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$E2E_STATE/pid" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the program did not start"
    sleep 0.02
  done
}

e2e_pid() { cat "$E2E_STATE/pid"; }

# Starts the program with DEVICE as COM1, loads FIELD.DAT from $E2E_DIR and
# starts Program, answering the first instruction; returns once the box set-up
# has run and the radio's instruction shows.
e2e_start_program_instruction() {
  e2e_start --com1 "$1" --com2 none
  e2e_wait_for "Alt= Menu"
  e2e_keys F4
  e2e_wait_for "FIELD.DAT"
  e2e_keys Enter
  e2e_wait_gone "FIELD.DAT"
  e2e_keys F6
  e2e_wait_for "***** Deactivate the PB770 programmer *****"
  e2e_keys Enter
  e2e_wait_for "1. Turn On the QM590 radio." 15
}

# As above, answering both instructions; returns once the passes are going
# out.
e2e_start_programming() {
  e2e_start_program_instruction "$1"
  e2e_keys Enter
  e2e_wait_for "....Programming...."
}

# Esc during the passes, then the stop's message answered; returns once it
# has gone.
e2e_stop_programming() {
  e2e_keys Escape
  e2e_wait_for "Programming stopped by Esc after block"
  e2e_keys Enter
  e2e_wait_gone "Programming stopped by Esc"
}

# Transfer, Read from the main screen, up to the radio's instruction (the
# box is set up then).
e2e_read_instruction() {
  e2e_keys F7
  e2e_wait_for "***** Deactivate the PB770 programmer *****"
  e2e_keys Enter
  e2e_wait_for "1. Press the Cloning buttons while" 15
}

# As above, answering the instruction; returns once the read waits.
e2e_start_reading() {
  e2e_read_instruction
  e2e_keys Enter
  e2e_wait_for "....Reading...."
}

# Waits until the screen shows TEXT (a fixed string).
e2e_wait_for() {
  local text=$1 deadline=$((SECONDS + ${2:-$E2E_TIMEOUT}))
  until e2e_screen | grep -qF -- "$text"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the screen never showed '$text'"
    sleep 0.05
  done
}

# Waits until the screen no longer shows TEXT.
e2e_wait_gone() {
  local text=$1 deadline=$((SECONDS + ${2:-$E2E_TIMEOUT}))
  while e2e_screen | grep -qF -- "$text"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the screen kept showing '$text'"
    sleep 0.05
  done
}

# Waits until screen row N (from 1) reads exactly TEXT (trailing blanks ignored).
e2e_wait_row() {
  local n=$1 text=$2 deadline=$((SECONDS + ${3:-$E2E_TIMEOUT}))
  until [ "$(e2e_row "$n")" = "$text" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "row $n never read '$text' (it reads '$(e2e_row "$n")')"
    sleep 0.05
  done
}

e2e_row() { e2e_screen | sed -n "${1}p" | sed 's/[[:space:]]*$//'; }

# Keys as tmux names them: e2e_keys F1 Escape C-x Enter "M-f".
e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# Text typed literally.
e2e_type() { e2e_tmux send-keys -t e2e -l "$1"; }

# The xterm mouse report of the left button, pressed or released, at a cell
# (row and column from 1), sent to the program as the terminal would.
e2e_mouse() {
  local action=$1 row=$2 col=$3 button=32
  [ "$action" = release ] && button=35
  e2e_tmux send-keys -t e2e -H 1b 5b 4d "$(printf '%x' "$button")" \
    "$(printf '%x' $((32 + col)))" "$(printf '%x' $((32 + row)))"
}
e2e_click() {
  e2e_mouse press "$1" "$2"
  e2e_mouse release "$1" "$2"
}

# True once the program has asked the terminal for mouse reports.
e2e_mouse_on() { [ "$(e2e_tmux display -p -t e2e '#{mouse_any_flag}')" = 1 ]; }

e2e_resize() { e2e_tmux resize-window -t e2e -x "$1" -y "$2"; }

# The PC colours of cells, "FG BG" (0..15 each), for a row and columns:
# e2e_colours ROW COL [LAST_COL] prints one line per cell.
e2e_colours() {
  e2e_tmux capture-pane -p -e -N -t e2e | python3 -c '
import re, sys
row, first = int(sys.argv[1]), int(sys.argv[2])
last = int(sys.argv[3]) if len(sys.argv) > 3 else first
lines = sys.stdin.read().split("\n")
ansi_to_pc = [0, 4, 2, 6, 1, 5, 3, 7]
def pc(n):
    return ansi_to_pc[n & 7] + (n & 8)
# tmux writes a colour only where it changes, also across lines.
fg, bg, bold = 7, 0, False
for number, line in enumerate(lines[:row], start=1):
    cells = []
    i = 0
    while i < len(line):
        m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
        if m:
            codes = [int(c) if c else 0 for c in m.group(1).split(";")]
            j = 0
            while j < len(codes):
                c = codes[j]
                if c == 0: fg, bg, bold = 7, 0, False
                elif c == 1: bold = True
                elif c == 22: bold = False
                elif 30 <= c <= 37: fg = pc(c - 30)
                elif c == 39: fg = 7
                elif 40 <= c <= 47: bg = pc(c - 40)
                elif c == 49: bg = 0
                elif 90 <= c <= 97: fg = pc(c - 90 + 8)
                elif 100 <= c <= 107: bg = pc(c - 100 + 8)
                elif c in (38, 48) and j + 2 < len(codes) and codes[j + 1] == 5:
                    if c == 38: fg = pc(codes[j + 2])
                    else: bg = pc(codes[j + 2])
                    j += 2
                j += 1
            i += m.end()
            continue
        m = re.match(r"\x1b[^a-zA-Z]*[a-zA-Z]", line[i:])
        if m:
            i += m.end()
            continue
        # With 8 colours a bold foreground is the bright form.
        cells.append((fg | 8 if bold and fg < 8 else fg, bg))
        i += 1
# Cells beyond the last printed character keep the default colours.
for col in range(first, last + 1):
    f, b = cells[col - 1] if col <= len(cells) else (7, 0)
    print(f, b)
' "$@"
}

# Fails unless every cell of ROW from COL to LAST has the colours FG on BG.
e2e_expect_colours() {
  local row=$1 col=$2 last=$3 fg=$4 bg=$5 got
  got=$(e2e_colours "$row" "$col" "$last" | sort -u | tr '\n' ',')
  [ "$got" = "$fg $bg," ] || e2e_fail "row $row, columns $col..$last: colours '$got' instead of '$fg $bg'"
}

# Waits for the program to end; prints its exit status.
e2e_wait_exit() {
  local deadline=$((SECONDS + ${1:-$E2E_TIMEOUT}))
  until [ -s "$E2E_STATE/status" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the program did not end"
    sleep 0.05
  done
  cat "$E2E_STATE/status"
}

# e2e_expect_running WHAT: waits until the screen has settled (the same for
# half a second, or the usual wait has passed), then fails unless the program
# is still running: no exit status, its process there. A program that is
# ending has written its status by then.
e2e_expect_running() {
  local what=$1 before now still=0 deadline=$((SECONDS + E2E_TIMEOUT))
  before=$(e2e_screen)
  while [ $still -lt 10 ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.05
    now=$(e2e_screen)
    if [ "$now" = "$before" ]; then still=$((still + 1)); else still=0; before=$now; fi
  done
  [ -s "$E2E_STATE/status" ] && e2e_fail "$what: the program ended with status $(cat "$E2E_STATE/status")"
  kill -0 "$(e2e_pid)" 2>/dev/null || e2e_fail "$what: the program is gone"
}

# Fails unless the terminal is as it was before the program started: the
# same line settings, the normal screen, a visible cursor, no mouse reports
# and the cursor keys in their normal mode.
e2e_expect_restored() {
  cmp -s "$E2E_STATE/stty.before" "$E2E_STATE/stty.after" ||
    e2e_fail "terminal settings changed: $(cat "$E2E_STATE/stty.before") -> $(cat "$E2E_STATE/stty.after")"
  local flags
  flags=$(e2e_tmux display -p -t e2e '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_cursor_flag}')
  [ "$flags" = "0 1 0 0" ] || e2e_fail "terminal modes left on (alternate, cursor, mouse, keypad: $flags)"
}

# Makes $E2E_DIR read-only: a read-only bind mount for root (whom file
# permissions do not stop), the permissions for anyone else. Skips the test
# when neither works.
e2e_read_only_dir() {
  if [ "$(id -u)" -eq 0 ]; then
    mount --bind "$E2E_DIR" "$E2E_DIR" 2>/dev/null && mount -o remount,bind,ro "$E2E_DIR" 2>/dev/null ||
      e2e_skip "running as root and cannot mount $E2E_DIR read-only"
  else
    chmod a-w "$E2E_DIR"
  fi
  if touch "$E2E_DIR/.probe" 2>/dev/null; then
    rm -f "$E2E_DIR/.probe"
    e2e_skip "cannot make $E2E_DIR read-only"
  fi
}

# Chooses File, Exit by its short-cut key and waits for the question.
e2e_ask_exit() {
  e2e_keys C-x
  e2e_wait_for "Do you really want to go back to DOS ?"
}

# Ends the program through File, Exit and OK; fails unless it ends with
# status 0 and leaves the terminal as it found it.
e2e_exit() {
  e2e_ask_exit
  e2e_keys Enter
  local status
  status=$(e2e_wait_exit)
  [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status"
  e2e_expect_restored
}

# Saves the data with File, Save (F2) under NAME, typed into the save dialog,
# and waits until NAME.DAT exists and the dialog has closed.
e2e_save() {
  local name=$1
  e2e_keys F2
  e2e_wait_for "SAVE DATA UNDER FILE NAME"
  e2e_type "$name"
  e2e_keys Enter
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -f "$E2E_DIR/$name.DAT" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "Save wrote no $name.DAT"
    sleep 0.05
  done
  e2e_wait_gone "SAVE DATA UNDER FILE NAME"
}
