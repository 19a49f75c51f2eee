# A terminal of 8 colours without Unicode: bright colours come out bold, frames
# in the terminal's line-drawing characters, the menu mark as ">".
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

E2E_ENV=(TERM=screen LC_ALL=C LANG=C)
printf -- '-1 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
e2e_start --com1 none --com2 none
e2e_wait_for "** QM590"
e2e_expect_colours 2 1 80 15 1     # bright white, as bold white, on blue
e2e_expect_colours 1 2 2 4 7       # the red access letter
e2e_expect_colours 1 52 59 8 7     # dark grey, as bold black
e2e_tmux capture-pane -p -e -t e2e | sed -n 1p | grep -q $'\e\\[1m' || e2e_fail "no bold on the bar"

e2e_keys F1
# tmux shows cells drawn in the line-drawing set by their ASCII letters.
e2e_wait_for " lqqqqqqqqqq"
e2e_wait_for " x File       : Load    - Loads a programming data file from disk."
e2e_keys Escape
e2e_wait_gone "Loads a programming"

e2e_keys F10 s
e2e_wait_for "x> Color Monitor"
e2e_keys Escape Escape
e2e_wait_gone "Color Monitor"

e2e_exit
e2e_pass
