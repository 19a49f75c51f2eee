#!/usr/bin/env bash
# A reader of the messages or of the data that has gone away (| true, | head)
# never ends a transfer: qm590 read with standard error closed writes its
# data file and its journal entry; with standard output closed (the data file
# is -) the image is kept and the message names the entry to restore; qm590
# program with both closed goes on sending until it is stopped, and its entry
# says where.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"
cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"
cd "$E2E_DIR"

e2e_start_sim radio --send "$E2E_DIR/FIELD.DAT" --after 0.5 --fast
time='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [+-][0-9]{4}'

# Standard error closed before the first message.
set +o pipefail
"$QM590" read RADIO.DAT --port "$radio" --yes 2>&1 </dev/null | true
status=${PIPESTATUS[0]}
set -o pipefail
[ "$status" = 0 ] || e2e_fail "read with standard error closed ended with $status"
"$QM590" diff FIELD.DAT RADIO.DAT >/dev/null || e2e_fail "the data file read is not the radio's"
listing=$("$QM590" journal)
grep -qE "^1  $time  read  completed  $radio  RADIO.DAT  17424 bytes received\$" <<<"$listing" ||
  e2e_fail "the journal lists: $listing"

# Standard output closed: the data file cannot be written.
set +o pipefail
"$QM590" read - --port "$radio" --yes 2>"$E2E_STATE/read.err" </dev/null | true
status=${PIPESTATUS[0]}
set -o pipefail
[ "$status" = 1 ] || e2e_fail "read to a closed standard output ended with $status: $(cat "$E2E_STATE/read.err")"
grep -qxF "qm590: the image received is journal entry 2: qm590 journal --restore 2 -o -" "$E2E_STATE/read.err" ||
  e2e_fail "no entry to restore named: $(cat "$E2E_STATE/read.err")"
listing=$("$QM590" journal)
grep -qE "^2  $time  read  failed: the data file could not be written  $radio  17424 bytes received\$" \
  <<<"$listing" || e2e_fail "the journal lists: $listing"
"$QM590" journal --restore 2 -o RESTORED.DAT 2>/dev/null
"$QM590" diff FIELD.DAT RESTORED.DAT >/dev/null || e2e_fail "the image kept is not the radio's"

# Program with standard output and error closed, stopped by SIGTERM a little
# into the first pass (the passes take minutes).
"$sim" --quiet >"$E2E_STATE/sim2.out" 2>"$E2E_STATE/sim2.log" &
E2E_HELPERS+=($!)
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -s "$E2E_STATE/sim2.out" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the second simulator gave no device"
  sleep 0.05
done
programmed=$(head -n 1 "$E2E_STATE/sim2.out")
set +o pipefail
(
  "$QM590" program FIELD.DAT --port "$programmed" --yes 2>&1 </dev/null &
  echo $! >"$E2E_STATE/program.pid"
  status=0
  wait $! || status=$?
  echo $status >"$E2E_STATE/program.status"
) | true &
set -o pipefail
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -s "$E2E_STATE/program.pid" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "program did not start"
  sleep 0.05
done
sleep 8  # the box set-up (about 6 seconds), then blocks of the first pass
kill -TERM "$(cat "$E2E_STATE/program.pid")"
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -s "$E2E_STATE/program.status" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "program did not end after SIGTERM"
  sleep 0.05
done
[ "$(cat "$E2E_STATE/program.status")" = 143 ] ||
  e2e_fail "program with its output closed ended with $(cat "$E2E_STATE/program.status"), not 143"
listing=$("$QM590" journal)
grep -qE "^3  $time  program  stopped by SIGTERM after block [0-9]+ of pass 1  $programmed  FIELD.DAT  0 passes and [0-9]+ blocks? sent" \
  <<<"$listing" || e2e_fail "the journal lists: $listing"
e2e_pass
