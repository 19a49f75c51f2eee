# A terminal too small for the screen (80 x 24, the default of many) says the
# size needed and the size it has. At start-up, before anything can have been
# done, Ctrl-X, Ctrl-C, q or Esc end the program from there as File, Exit
# does: display.cfg written, the terminal restored.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

expect_ended_as_exit() {
  local status
  status=$(e2e_wait_exit)
  [ "$status" -eq 0 ] || e2e_fail "$1: the program ended with status $status"
  e2e_expect_restored
  [ "$(od -An -tx1 "$E2E_DIR/display.cfg" 2>/dev/null | tr -s ' \n' ' ')" = " 2d 31 20 0d 0a 20 30 20 0d 0a " ] ||
    e2e_fail "$1: display.cfg holds '$(od -An -c "$E2E_DIR/display.cfg" 2>/dev/null)'"
}

for key in C-x C-c q Escape; do
  e2e_tmux kill-server 2>/dev/null || true
  printf -- '-1 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
  e2e_start -y 24 --com1 none --com2 none
  e2e_wait_for "Please enlarge this terminal"
  e2e_wait_for "to 80 x 25 characters."
  e2e_wait_for "It is 80 x 24 now."
  e2e_wait_for "Ctrl-X ends the program."
  e2e_keys "$key"
  expect_ended_as_exit "$key"
done

# Once the screen has been seen, the request is a pause: a shrink under the
# channel editor with a value typed keeps both; Esc, q and Ctrl-C do nothing
# there, Ctrl-X asks first and ends only on y.
e2e_tmux kill-server 2>/dev/null || true
printf -- '-1 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
e2e_start --com1 none --com2 none
e2e_wait_for "** QM590"
e2e_keys F8
e2e_wait_for " CHANNEL DATA "
e2e_type 45
e2e_wait_for "RX Frequency                :  450.0000"
e2e_resize 80 24
e2e_wait_for "It is 80 x 24 now."
e2e_wait_for "The program waits for it; nothing is lost."
e2e_keys Escape q C-c
# The question shows once the keys before it have been taken.
e2e_keys C-x
e2e_wait_for "Unsaved changes will be lost. End the program? (y/N)"
e2e_keys n
e2e_wait_for "Ctrl-X ends the program."
e2e_wait_gone "(y/N)"
e2e_expect_running "n at the request to enlarge"
e2e_screen | grep -qF "Ctrl-X ends the program." || e2e_fail "the request to enlarge went away after n"
e2e_resize 80 25
e2e_wait_for " CHANNEL DATA "
e2e_wait_for "RX Frequency                :  450.0000"
e2e_wait_gone "Please enlarge"

e2e_resize 70 25
e2e_wait_for "It is 70 x 25 now."
e2e_keys C-x
e2e_wait_for "Unsaved changes will be lost. End the program? (y/N)"
e2e_keys y
expect_ended_as_exit "Ctrl-X and y at the request to enlarge"
e2e_pass
