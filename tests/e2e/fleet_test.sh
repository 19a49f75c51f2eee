#!/usr/bin/env bash
# qm590 program on two simulated radios at once, standard error on the
# terminal: the instructions once for both radios, a progress line per port
# redrawn in place, Ctrl-C stopping both after their block, one result line
# per port with the time it ended, and status 1.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"

devices=()
for n in 1 2; do
  "$sim" --quiet >"$E2E_STATE/sim$n.out" 2>"$E2E_STATE/sim$n.log" &
  E2E_HELPERS+=($!)
  deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$E2E_STATE/sim$n.out" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "simulator $n gave no device"
    sleep 0.05
  done
  devices+=("$(head -n 1 "$E2E_STATE/sim$n.out")")
done
cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"

# Standard error is the pane, so the progress is drawn for a terminal.
{
  printf 'cd %q\n' "$E2E_DIR"
  printf '%q ' "$QM590" program FIELD.DAT --port "${devices[0]}" --port "${devices[1]}"
  printf '\necho "status $?"\nexec sleep 100000\n'
} >"$E2E_STATE/run"
e2e_tmux new-session -d -s e2e -x 120 -y 30 "bash $(printf '%q' "$E2E_STATE/run")"

e2e_wait_for "1. Turn Off the 2 QM590 radios."
e2e_wait_for "2. Turn On  the 2 PB770 programmers."
e2e_keys Enter
e2e_wait_for "1. Turn On the 2 QM590 radios." 20  # after the box set-ups, side by side
e2e_keys Enter
for device in "${devices[@]}"; do e2e_wait_for "$device  pass 1 of 7 ["; done
# Redrawn in place: one line per port, however often it changed.
[ "$(e2e_screen | grep -c "pass 1 of 7 \[")" = 2 ] || e2e_fail "not one progress line per port"
e2e_keys C-c
e2e_wait_for "status 1" 20
for device in "${devices[@]}"; do
  [ "$(e2e_screen | grep -cE "^qm590: $device: stopped by Ctrl-C after block [0-9]+ of pass 1 at [0-9:]{8}; ")" = 1 ] ||
    e2e_fail "not one result line for $device"
done
e2e_screen | grep -qF "If the LED is blinking" && e2e_fail "the LED message after a stop"
e2e_pass
