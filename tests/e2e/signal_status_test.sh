#!/usr/bin/env bash
# Ended by a signal, the full screen and the commands clean up and end by
# that same signal, so that the shell sees 128 + n, as the manual's EXIT
# STATUS says: 143 after SIGTERM, 129 after SIGHUP. (A background job of a
# script starts with SIGINT ignored, so SIGINT cannot be tried this way.)
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"
data=${QM590_TEST_DATA:?}

# The full screen, on its main screen.
e2e_start --com1 none --com2 none
e2e_wait_for "Alt= Menu"
kill -TERM "$(e2e_pid)"
e2e_wait_exit
[ "$(cat "$E2E_STATE/status")" = 143 ] || e2e_fail "SIGTERM ended the full screen with $(cat "$E2E_STATE/status"), not 143"
e2e_expect_restored

# A command waiting at its first instruction for Enter.
e2e_make_pty line
for signal in TERM:143 HUP:129; do
  mkfifo "$E2E_STATE/answers.$signal"
  "$QM590" program "$data/emergency-ch5.dat" --port "$line" <"$E2E_STATE/answers.$signal" 2>"$E2E_STATE/program.err" &
  pid=$!
  exec 7>"$E2E_STATE/answers.$signal"  # the answers stay open and unanswered
  deadline=$((SECONDS + E2E_TIMEOUT))
  until grep -q "Enter: OK" "$E2E_STATE/program.err" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || e2e_fail "program never asked: $(cat "$E2E_STATE/program.err")"
    sleep 0.05
  done
  kill -"${signal%:*}" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 7>&-
  [ "$status" = "${signal#*:}" ] || e2e_fail "SIG${signal%:*} ended qm590 program with $status, not ${signal#*:}"
done

# Waiting at the instruction after the box set-up, the line reached: the
# signal cuts the read of the answer short and stops the transfer there, its
# entry kept; the status is still 128 + n.
for run in program:TERM:143 read:USR1:138; do
  command=${run%%:*} signal=${run#*:}
  status_wanted=${signal#*:} signal=${signal%:*}
  answers="$E2E_STATE/answers.after.$command"
  mkfifo "$answers"
  file="$data/emergency-ch5.dat"
  [ "$command" = read ] && file="$E2E_DIR/READ.DAT"
  "$QM590" "$command" "$file" --port "$line" <"$answers" 2>"$E2E_STATE/after.err" &
  pid=$!
  exec 7>"$answers"
  echo >&7  # the box is on
  deadline=$((SECONDS + E2E_TIMEOUT))
  until [ "$(grep -c "Enter: OK" "$E2E_STATE/after.err" 2>/dev/null)" = 2 ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "$command never asked again: $(cat "$E2E_STATE/after.err")"
    sleep 0.05
  done
  sleep 0.2  # into the read of the answer
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 7>&-
  [ "$status" = "$status_wanted" ] ||
    e2e_fail "SIG$signal at the instruction ended qm590 $command with $status: $(cat "$E2E_STATE/after.err")"
  grep -qF "qm590: $line: stopped by SIG$signal at the instruction at " "$E2E_STATE/after.err" ||
    e2e_fail "no result line: $(cat "$E2E_STATE/after.err")"
  "$QM590" journal | grep -qE "  $command  stopped by SIG$signal at the instruction  $line  " ||
    e2e_fail "the journal lists: $("$QM590" journal)"
done
[ -e "$E2E_DIR/READ.DAT" ] && e2e_fail "a stopped read wrote its data file"
e2e_pass
