#!/usr/bin/env bash
# qm590 ports on pseudo-terminals: a free one and one another program holds;
# --set refusing what is not a terminal and keeping the simulator's device;
# the full screen without --com1 reaching the instructions on the kept
# device, and qm590 read without --port reading through it. Only
# pseudo-terminals are named: the listing of the machine's own ports is left
# to the unit tests' made-up machine.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"

export XDG_CONFIG_HOME=$E2E_STATE/config
E2E_ENV+=("XDG_CONFIG_HOME=$XDG_CONFIG_HOME")
conf=$XDG_CONFIG_HOME/qm590/ports.conf

# The state column of the line of DEVICE in a listing.
state_of() { awk -v d="$1" '$1 == d { sub(/.*  /, ""); print }' <<<"$2"; }

e2e_make_pty free
e2e_make_pty held
sleep 1000 <>"$held" &
holder=$!
E2E_HELPERS+=("$holder")
deadline=$((SECONDS + E2E_TIMEOUT))
until [ "$(readlink "/proc/$holder/fd/0" 2>/dev/null)" = "$held" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "sleep never held $held"
  sleep 0.05
done

out=$("$QM590" ports "$free" "$held" 2>"$E2E_STATE/ports.err") || e2e_fail "qm590 ports ended with status $?"
[ "$(state_of "$free" "$out")" = free ] || e2e_fail "$free is not free: $out"
# Open without a lock: the program may still use it, and says who has it.
[ "$(state_of "$held" "$out")" = "open in PID $holder (sleep)" ] || e2e_fail "$held is not open in sleep: $out"
grep -q "^$free  .*pseudo-terminal" <<<"$out" || e2e_fail "$free is not called a pseudo-terminal: $out"
[ ! -s "$E2E_STATE/ports.err" ] || e2e_fail "qm590 ports said: $(cat "$E2E_STATE/ports.err")"

# What is not a terminal is not kept, and no file is written.
for device in /dev/null "$E2E_DIR/no-such-tty"; do
  status=0
  "$QM590" ports --set com1 "$device" >/dev/null 2>"$E2E_STATE/set.err" || status=$?
  [ "$status" -eq 1 ] || e2e_fail "--set com1 $device ended with $status"
  [ ! -e "$conf" ] || e2e_fail "--set com1 $device wrote $conf"
done
status=0
"$QM590" ports --set com9 "$free" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || e2e_fail "--set com9 ended with $status, not 2"

e2e_start_sim device --send "$data/emergency-ch5.dat" --after 1 --fast

# The simulator holds its own line open; that is no lock.
out=$("$QM590" ports "$device") || e2e_fail "qm590 ports ended with status $?"
grep -qE "^$device  .*  open in PID [0-9]+ \(qm590-sim\)\$" <<<"$out" || e2e_fail "the simulator's line reads: $out"
"$QM590" ports --set com1 "$device" >"$E2E_STATE/set.out" || e2e_fail "--set com1 $device ended with $?"
[ "$(cat "$conf")" = "com1 = $device" ] || e2e_fail "ports.conf holds: $(cat "$conf")"
grep -qx "COM1: $device, kept in $conf" "$E2E_STATE/set.out" || e2e_fail "--set said: $(cat "$E2E_STATE/set.out")"
# Lines a hand or a disk mangled are passed over; the kept line still counts.
printf '\x00\xff\x7fELF\ncom2 = relative/path\n' >>"$conf"
# What follows runs without --com1 and --port: only once COM1 is surely the
# kept pseudo-terminal, never a built-in port of the machine.
"$QM590" ports "$device" >"$E2E_STATE/kept.out" 2>/dev/null || e2e_fail "qm590 ports ended with $?"
grep -qx "COM1: $device, kept in $conf" "$E2E_STATE/kept.out" ||
  e2e_fail "COM1 is not the kept $device: $(cat "$E2E_STATE/kept.out")"

# The full screen without --com1: Read reaches the instructions after the
# box set-up on the kept device.
e2e_start --com2 none
e2e_wait_for "Alt= Menu"
e2e_read_instruction
e2e_keys Escape
e2e_wait_gone "1. Press the Cloning buttons while"
e2e_exit
grep -q "box set-up received" "$E2E_STATE/sim.log" || e2e_fail "the box set-up did not reach the kept device: $(cat "$E2E_STATE/sim.log")"

# qm590 read without --port reads through the kept device, and says once
# what it passed over in the file.
status=0
"$QM590" read "$E2E_DIR/KEPT.DAT" --yes 2>"$E2E_STATE/read.err" || status=$?
[ "$status" -eq 0 ] || e2e_fail "qm590 read ended with $status: $(cat "$E2E_STATE/read.err")"
[ "$(head -n 1 "$E2E_DIR/KEPT.DAT" | tr -d '\r')" = QM590 ] || e2e_fail "KEPT.DAT is no data file"
grep -qx "qm590: image received" "$E2E_STATE/read.err" || e2e_fail "qm590 read said: $(cat "$E2E_STATE/read.err")"
[ "$(grep -c "^qm590: $conf: " "$E2E_STATE/read.err")" -eq 1 ] ||
  e2e_fail "qm590 read did not warn once of the mangled lines: $(cat "$E2E_STATE/read.err")"

# A kept device that is gone: passed over, and program says how to keep one.
printf 'com1 = %s\n' "$E2E_DIR/gone" >"$conf"
status=0
"$QM590" program "$data/emergency-ch5.dat" --yes 2>"$E2E_STATE/program.err" || status=$?
[ "$status" -eq 2 ] || e2e_fail "qm590 program without a port ended with $status"
grep -q "qm590 ports --set com1 DEVICE" "$E2E_STATE/program.err" ||
  e2e_fail "qm590 program did not say how to keep a port: $(cat "$E2E_STATE/program.err")"
grep -q "$E2E_DIR/gone: no such device" "$E2E_STATE/program.err" ||
  e2e_fail "qm590 program did not name the gone device: $(cat "$E2E_STATE/program.err")"
e2e_pass
