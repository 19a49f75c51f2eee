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
e2e_pass
