# The pull-down menus with the keyboard and with the mouse.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

e2e_start --com1 none --com2 none
e2e_wait_for "** QM590"

# Keyboard: F10 selects the bar, Enter opens File, Down moves to Help.
e2e_keys F10 Enter
e2e_wait_for "Exit      Ctrl-X"
e2e_keys Down Down Down Down Enter     # from Load: Save, Delete, Print, over the separator to Help
e2e_wait_for "File       : Load    - Loads a programming data file from disk."
e2e_keys Enter
e2e_wait_gone "Loads a programming data file"
e2e_wait_gone "Exit      Ctrl-X"

# Alt with a letter opens that menu.
e2e_keys M-s
e2e_wait_for "Monochrome Monitor"
e2e_keys Escape
e2e_wait_gone "Monochrome Monitor"

# Mouse, where the terminal reports it: a click on SetUp opens it, a click on
# an item chooses it.
deadline=$((SECONDS + E2E_TIMEOUT))
until e2e_mouse_on; do
  [ $SECONDS -lt $deadline ] || e2e_skip "the terminal delivers no mouse events to the program"
  sleep 0.05
done
e2e_expect_colours 2 1 80 15 0
e2e_click 1 28
e2e_wait_for "Color Monitor"
row=$(e2e_screen | grep -n "Color Monitor" | cut -d: -f1)
col=$(e2e_screen | sed -n "${row}p" | awk '{ print index($0, "Color") }')
e2e_click "$row" "$col"
e2e_wait_gone "Color Monitor"
e2e_expect_colours 2 1 80 15 1     # the colour screen

e2e_exit
[ "$(head -c 3 "$E2E_DIR/display.cfg")" = "-1 " ] || e2e_fail "the colour choice by mouse was not kept"
e2e_pass
