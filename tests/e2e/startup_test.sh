# The program in an 80x25 pane: its first screen without display.cfg is
# monochrome, Exit writes display.cfg, and the terminal is restored after a
# normal end and after every signal that ends the program, whose status is
# 128 and the signal's number.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

e2e_start --com1 none --com2 none
e2e_wait_for "** QM590"
e2e_wait_row 1 " File   Data   Transfer   SetUp        Alt= Menu   ** QM590  V.1.1 **"
e2e_expect_colours 1 3 5 0 7      # "ile" of File on the grey bar
e2e_expect_colours 1 2 2 15 7     # the access letter F, monochrome
e2e_expect_colours 1 52 59 8 7    # the name title is disabled
e2e_expect_colours 2 1 80 15 0    # the screen below the bar
e2e_expect_colours 25 1 80 15 0

e2e_exit
[ "$(od -An -tx1 "$E2E_DIR/display.cfg" | tr -s ' \n' ' ')" = " 20 30 20 0d 0a 20 30 20 0d 0a " ] ||
  e2e_fail "display.cfg holds $(od -An -c "$E2E_DIR/display.cfg")"

for signal in TERM HUP PIPE USR1 USR2 ALRM; do
  e2e_tmux kill-server
  e2e_start --com1 none --com2 none
  e2e_wait_for "** QM590"
  kill -"$signal" "$(e2e_pid)"
  status=$(e2e_wait_exit)
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || e2e_fail "SIG$signal: the program ended with status $status, not $expected"
  e2e_expect_restored
done

e2e_pass
