#!/usr/bin/env bash
# Program goes on while the terminal is too small to show it: the request to
# enlarge says which pass is going out, Esc, q and Ctrl-C there do not stop
# it, Ctrl-X asks first and n keeps it going, and whole blocks go on reaching
# the radio under the request; enlarged again, the programming box is back
# and Esc there stops after the block in progress, on a block boundary. The
# headless tests on the manual clock follow all seven passes through a notice.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"

e2e_start_sim device
cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"
e2e_start_programming "$device"
e2e_wait_for "Pass 1 of 7"

e2e_resize 60 20
e2e_wait_for "It is 60 x 20 now."
e2e_wait_for "Programming: pass 1 of 7, block"
e2e_keys Escape q C-c
e2e_keys C-x
e2e_wait_for "Programming stops after this block."
e2e_wait_for "End the program? (y/N)"
e2e_keys n
e2e_wait_gone "(y/N)"
e2e_wait_for "Programming: pass 1 of 7, block"
# The line under the notice moves on: the passes were not stopped.
first=$(e2e_screen | sed -n 's/.*pass 1 of 7, block \([0-9]*\) of 484.*/\1/p')
deadline=$((SECONDS + E2E_TIMEOUT))
until now=$(e2e_screen | sed -n 's/.*pass [0-9] of 7, block \([0-9]*\) of 484.*/\1/p') &&
  [ -n "$now" ] && [ "$now" != "$first" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the pass stood still under the request to enlarge"
  sleep 0.2
done
grep -q "cut short" "$E2E_STATE/sim.log" && e2e_fail "a key at the request stopped programming: $(cat "$E2E_STATE/sim.log")"

# Whole blocks go on reaching the radio under the request.
until now=$(e2e_screen | sed -n 's/.*pass [0-9] of 7, block \([0-9]*\) of 484.*/\1/p') &&
  [ -n "$now" ] && [ "$now" -ge $((first + 3)) ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the blocks stood still under the request to enlarge"
  sleep 0.2
done

e2e_resize 80 25
e2e_wait_for "....Programming...."
e2e_wait_for "< ESC: Abort >"
e2e_wait_gone "Please enlarge"
e2e_keys Escape
e2e_wait_for "Programming stopped by Esc after block"
stop=$(e2e_screen | sed -n 's/.*Programming stopped by Esc after block \([0-9]*\) of pass \([0-9]\).*/\1 \2/p')
read -r blocks pass <<<"$stop"
[ -n "$blocks" ] && [ "$blocks" -ge "$now" ] || e2e_fail "the stop came before the blocks sent under the request: $stop"
e2e_screen | grep -qF "If the LED is blinking" && e2e_fail "the LED message after a stop"
e2e_keys Enter
e2e_wait_gone "Programming stopped by Esc"
e2e_exit

# The radio got every block the screen counted, each whole, and nothing after.
kill -INT "${E2E_HELPERS[0]}"
deadline=$((SECONDS + E2E_TIMEOUT))
until grep -q "cut short after" "$E2E_STATE/sim.log"; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the radio saw no end of the pass: $(cat "$E2E_STATE/sim.log")"
  sleep 0.05
done
grep -q "pass $pass cut short after $blocks frames and 0 bytes" "$E2E_STATE/sim.log" ||
  e2e_fail "the radio did not get $blocks whole blocks of pass $pass: $(cat "$E2E_STATE/sim.log")"
grep -q "problem:" "$E2E_STATE/sim.log" && e2e_fail "the simulator found problems: $(cat "$E2E_STATE/sim.log")"
e2e_pass
