# Started with SIGHUP ignored (as nohup starts a program), the program leaves
# it ignored; when its terminal then goes away it ends as on File, Exit
# instead of waiting on a terminal that answers nothing.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

pid_file="$E2E_STATE/pid"
e2e_tmux new-session -d -s e2e -x 80 -y 25 \
  "cd $(printf '%q' "$E2E_DIR") && trap '' HUP && echo \$\$ >$(printf '%q' "$pid_file") && exec $(printf '%q' "$QM590") --com1 none --com2 none"
e2e_wait_for "** QM590"
pid=$(cat "$pid_file")

kill -HUP "$pid"
e2e_keys F1                                # still there, and still reading keys
e2e_wait_for "Loads a programming data file from disk."
kill -0 "$pid" 2>/dev/null || e2e_fail "SIGHUP ended the program although it was ignored"

e2e_tmux kill-server                       # the terminal goes away
deadline=$((SECONDS + E2E_TIMEOUT))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { kill -KILL "$pid"; e2e_fail "the program did not end when its terminal went away"; }
  sleep 0.05
done
[ -f "$E2E_DIR/display.cfg" ] || e2e_fail "display.cfg was not written"
e2e_pass
