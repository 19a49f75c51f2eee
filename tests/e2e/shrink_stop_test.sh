#!/usr/bin/env bash
# Ctrl-X at the request to enlarge during Program asks first; y stops the
# passes after the block going out, as Esc in the programming box does, and
# ends the program: display.cfg written, the terminal restored, the journal
# noting the operator's stop.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"

e2e_start_sim device
cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"
e2e_start_programming "$device"
e2e_wait_for "Pass 1 of 7"

e2e_resize 70 25
e2e_wait_for "Programming: pass 1 of 7, block"
e2e_keys C-x
e2e_wait_for "Programming stops after this block. End the program? (y/N)"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || e2e_fail "the program ended with status $status"
e2e_expect_restored
[ -s "$E2E_DIR/display.cfg" ] || e2e_fail "display.cfg was not written"

# The simulator reports a pass cut short when the radio's traffic ends.
kill -INT "${E2E_HELPERS[0]}"
deadline=$((SECONDS + E2E_TIMEOUT))
until grep -q "received, " "$E2E_STATE/sim.log"; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the radio saw no end of the pass: $(cat "$E2E_STATE/sim.log")"
  sleep 0.05
done
grep -qE "pass 1 cut short after [0-9]+ frames and 0 bytes" "$E2E_STATE/sim.log" ||
  e2e_fail "programming did not stop after a whole block: $(cat "$E2E_STATE/sim.log")"
listing=$("$QM590" journal) || e2e_fail "qm590 journal ended with $?"
grep -qE "^1  .*  program  stopped by Ctrl-X after block [0-9]+ of pass 1  $device  FIELD.DAT  0 passes and [0-9]+ blocks? sent" <<<"$listing" ||
  e2e_fail "the journal lists: $listing"
e2e_pass
