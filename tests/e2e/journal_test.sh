#!/usr/bin/env bash
# The journal of the full screen: a Program (F6) stopped with Esc and a Read
# (F7) from the simulated radio are kept with the bytes that went over the
# line; qm590 journal lists them, newest first and numbered from the oldest,
# and the Read's image restored
# is the data the radio held, which programs the same radio.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"

cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"
e2e_start_sim device --send "$E2E_DIR/FIELD.DAT" --after 1 --fast --sends 1

e2e_start_programming "$device"
e2e_stop_programming

e2e_start_reading
e2e_wait_gone "....Reading...." 20
e2e_screen | grep -qF "Communication failed" && e2e_fail "the read failed: $(cat "$E2E_STATE/sim.log")"
e2e_exit

journal="$XDG_STATE_HOME/qm590/journal"
[ "$(stat -c %a "$journal")" = 700 ] || e2e_fail "the journal folder is not the user's own: $(stat -c %a "$journal")"
[ "$(stat -c %a "$journal/journal.log")" = 600 ] || e2e_fail "journal.log is not the user's own"

listing=$("$QM590" journal) || e2e_fail "qm590 journal ended with $?"
[ "$(wc -l <<<"$listing")" -eq 2 ] || e2e_fail "two transfers, but the journal lists: $listing"
time='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [+-][0-9]{4}'
grep -qE "^2  $time  read  completed  $device  17424 bytes received\$" <<<"$listing" ||
  e2e_fail "the journal lists: $listing"
grep -qE "^1  $time  program  stopped by Esc after block [0-9]+ of pass 1  $device  FIELD.DAT  0 passes and [0-9]+ blocks? sent  mean byte period [0-9.]+ ms  largest lateness [0-9.]+ ms\$" \
  <<<"$listing" || e2e_fail "the journal lists: $listing"
# Part of a pass is no image to decode.
status=0
"$QM590" journal --restore 1 -o "$E2E_DIR/PART.DAT" 2>"$E2E_STATE/restore.err" || status=$?
[ "$status" -eq 1 ] && grep -q "not a radio image" "$E2E_STATE/restore.err" ||
  e2e_fail "restoring part of a pass ended with $status: $(cat "$E2E_STATE/restore.err")"

"$QM590" journal --restore=2 -o "$E2E_DIR/BACK.DAT" || e2e_fail "qm590 journal --restore ended with $?"
status=0
"$QM590" diff "$E2E_DIR/FIELD.DAT" "$E2E_DIR/BACK.DAT" >"$E2E_STATE/diff.out" || status=$?
[ "$status" -eq 0 ] || e2e_fail "the restored read-back is not the same radio ($status): $(cat "$E2E_STATE/diff.out")"
[ ! -s "$E2E_STATE/diff.out" ] || e2e_fail "diff printed: $(cat "$E2E_STATE/diff.out")"

# A FIFO in the log's place is refused at once, never waited on.
mv "$journal/journal.log" "$E2E_STATE/journal.log"
mkfifo "$journal/journal.log"
status=0
timeout 10 "$QM590" journal >/dev/null 2>"$E2E_STATE/fifo.err" || status=$?
[ "$status" -eq 1 ] || e2e_fail "qm590 journal on a FIFO ended with $status: $(cat "$E2E_STATE/fifo.err")"
grep -qx "qm590: journal: $journal/journal.log: not a plain file (a pipe, device or socket), not opened" \
  "$E2E_STATE/fifo.err" || e2e_fail "qm590 journal on a FIFO said: $(cat "$E2E_STATE/fifo.err")"
e2e_pass
