# The main screen in both colour sets, help, clearing, the SetUp choices and
# the exit with its question and display.cfg.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

bytes() { od -An -tx1 "$1" | tr -s ' \n' ' '; }

e2e_make_pty com1
e2e_make_pty com2
printf -- '-1 \r\n 2 \r\n' >"$E2E_DIR/display.cfg"
e2e_start --com1 "$com1" --com2 "$com2"
e2e_wait_for "** QM590"

# Colour: the screen bright white on blue, the access letters red.
e2e_expect_colours 2 1 80 15 1
e2e_expect_colours 25 1 80 15 1
e2e_expect_colours 1 2 2 4 7
e2e_expect_colours 1 3 5 0 7

# Help from the short-cut key, closed with Esc.
e2e_keys F1
e2e_wait_for "File       : Load    - Loads a programming data file from disk."
e2e_wait_for "< OK >"
e2e_keys Escape
e2e_wait_gone "Loads a programming data file"
e2e_expect_colours 10 1 80 15 1

# Clear asks first; Cancel and OK both bring the main screen back.
e2e_keys F3
e2e_wait_for "Do you really want to erase data of all channel ?"
e2e_keys Escape
e2e_wait_gone "erase data"
e2e_keys F3
e2e_wait_for "Do you really want to erase data of all channel ?"
e2e_keys Enter
e2e_wait_gone "erase data"
e2e_expect_colours 9 1 80 15 1

# SetUp: with both ports COM1 is in use, whatever display.cfg said.
e2e_keys F10 s
e2e_wait_for "» COM1"
e2e_screen | grep -qF "» Color Monitor" || e2e_fail "the colour monitor is not marked"
e2e_keys m
e2e_wait_gone "COM1"
e2e_expect_colours 2 1 80 15 0     # redrawn in the monochrome colours
e2e_expect_colours 1 2 2 15 7
e2e_keys F10 s
e2e_wait_for "» Monochrome Monitor"
e2e_keys 2
e2e_wait_gone "COM2"
e2e_keys F10 s
e2e_wait_for "» COM2"
e2e_keys c
e2e_wait_gone "COM2"
e2e_expect_colours 2 1 80 15 1
e2e_keys F10 s
e2e_wait_for "» COM2"          # the new screen keeps the port
e2e_keys 1
e2e_wait_gone "COM1"

# Exit: Esc and the Cancel button keep the program running.
e2e_ask_exit
e2e_keys Escape
e2e_wait_gone "go back to DOS"
e2e_ask_exit
e2e_keys Tab Enter
e2e_wait_gone "go back to DOS"
e2e_expect_running "Cancel at the exit question"
[ "$(bytes "$E2E_DIR/display.cfg")" = " 2d 31 20 0d 0a 20 32 20 0d 0a " ] ||
  e2e_fail "display.cfg was written before the exit"
e2e_expect_colours 2 1 80 15 1

# OK ends the program and writes the settings in effect: colour on COM1.
e2e_exit
[ "$(bytes "$E2E_DIR/display.cfg")" = " 2d 31 20 0d 0a 20 31 20 0d 0a " ] ||
  e2e_fail "display.cfg holds $(bytes "$E2E_DIR/display.cfg")"
ls -A "$E2E_DIR" | grep -qv '^display.cfg$' && e2e_fail "files left beside display.cfg: $(ls -A "$E2E_DIR")"
e2e_pass
