#!/usr/bin/env bash
# qm590 program against the simulated radio, stopped from outside: SIGTERM in
# the middle of the first pass ends it after the block in progress with
# status 143, a result line and a journal entry that say where, and so does
# the full screen's Program; Ctrl-C during the box set-up ends it with status
# 1 before any byte of the radio; SIGTERM at the full screen's instruction
# after the set-up stops Program there.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"
cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"

# Standard error is the pane (a progress bar); the pane says the status.
run_program() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$E2E_STATE/pid"
  {
    printf 'cd %q\n' "$E2E_DIR"
    printf 'sh -c %q %q ' 'echo $$ >"$0"; exec "$@"' "$E2E_STATE/pid"
    printf '%q ' "$QM590" program FIELD.DAT --port "$1" --yes
    printf '\necho "status $?"\nexec sleep 100000\n'
  } >"$E2E_STATE/run"
  e2e_tmux new-session -d -s e2e -x 160 -y 30 "bash $(printf '%q' "$E2E_STATE/run")"
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -s "$E2E_STATE/pid" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the program did not start"
    sleep 0.02
  done
}

e2e_start_sim device
run_program "$device"
e2e_wait_for "pass 1 of 7 [" 20
kill -TERM "$(cat "$E2E_STATE/pid")"
e2e_wait_for "status 143" 20
e2e_screen | grep -qE "^qm590: $device: stopped by SIGTERM after block [0-9]+ of pass 1 at [0-9:]{8}; " ||
  e2e_fail "no result line that says where it stopped"
blocks=$(e2e_screen | sed -n 's/.*stopped by SIGTERM after block \([0-9]*\) of pass 1.*/\1/p')
listing=$("$QM590" journal) || e2e_fail "qm590 journal ended with $?"
grep -qE "program  stopped by SIGTERM after block $blocks of pass 1  $device  FIELD.DAT  0 passes and $blocks blocks? sent" \
  <<<"$listing" || e2e_fail "the journal lists: $listing"
# The full screen: SIGTERM while Program sends ends the program after the
# block in progress, its entry kept, the terminal as it was, status 143.
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start_programming "$device"
e2e_wait_for "Pass 1 of 7"
kill -TERM "$(e2e_pid)"
[ "$(e2e_wait_exit 10)" -eq 143 ] || e2e_fail "the full screen did not end with 143 on SIGTERM"
e2e_expect_restored
"$QM590" journal | grep -qE "^1  .*  program  stopped by SIGTERM after block [0-9]+ of pass 1  $device  FIELD.DAT  " ||
  e2e_fail "the journal lists: $("$QM590" journal)"

# Ctrl-C while the box is being set up: nothing reaches the radio.
second=$device
run_program "$second"
e2e_wait_for "setting up the PB770 box"
e2e_keys C-c
e2e_wait_for "status 1" 10
e2e_screen | grep -qF "qm590: $second: stopped by Ctrl-C during the box set-up at " || { e2e_screen; false; } ||
  e2e_fail "no result line for the stop during the set-up"
e2e_screen | grep -qF "pass 1 of 7" && e2e_fail "a pass began after the stop"
listing=$("$QM590" journal) || e2e_fail "qm590 journal ended with $?"
grep -qF "program  stopped by Ctrl-C during the box set-up  $second  FIELD.DAT  0 passes sent" <<<"$listing" ||
  e2e_fail "the journal lists: $listing"
# The radio got the first run's blocks whole and nothing after them (the
# simulator says so once the box hears from the next run); the last run
# sent it nothing.
deadline=$((SECONDS + E2E_TIMEOUT))
until grep -q "cut short after" "$E2E_STATE/sim.log"; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the simulator did not see the end: $(cat "$E2E_STATE/sim.log")"
  sleep 0.05
done
grep -q "pass 1 cut short after $blocks frames and 0 bytes" "$E2E_STATE/sim.log" ||
  e2e_fail "the radio did not get $blocks whole blocks: $(cat "$E2E_STATE/sim.log")"
[ "$(grep -c "cut short" "$E2E_STATE/sim.log")" = 2 ] && [ "$(grep -c "box set-up received" "$E2E_STATE/sim.log")" = 2 ] ||
  e2e_fail "the second run reached the radio: $(cat "$E2E_STATE/sim.log")"

# The full screen: SIGTERM at "Turn On the QM590 radio." after the box set-up
# closes the box and stops Program there, its entry kept, the terminal as it
# was, status 143.
e2e_tmux kill-server >/dev/null 2>&1 || true
e2e_start_program_instruction "$device"
kill -TERM "$(e2e_pid)"
[ "$(e2e_wait_exit 10)" -eq 143 ] || e2e_fail "the full screen did not end with 143 on SIGTERM at the instruction"
e2e_expect_restored
"$QM590" journal | grep -qE "^4  .*  program  stopped by SIGTERM at the instruction  $device  FIELD.DAT  0 passes sent" ||
  e2e_fail "the journal lists: $("$QM590" journal)"
e2e_pass
