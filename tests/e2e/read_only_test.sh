# display.cfg in a directory that cannot be written: the exit reports the
# write-protected disk, keeps the old file, and the program still ends.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

printf ' 0 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
e2e_read_only_dir
e2e_start --com1 none --com2 none
e2e_wait_for "** QM590"
e2e_keys F10 s c             # colour, so that the exit has something new to write
e2e_wait_gone "Monochrome Monitor"
e2e_expect_colours 2 1 80 15 1

e2e_ask_exit
e2e_keys Enter
e2e_wait_for "Disk is write-protected"
e2e_wait_for "< Cancel >"
# Tab, which has nowhere to go in a box of one button, is no answer.
e2e_keys Tab
e2e_expect_running "the write-protected message, after Tab"
e2e_screen | grep -qF "Disk is write-protected" || e2e_fail "the message went away without an answer"
e2e_keys Enter
[ "$(e2e_wait_exit)" -eq 0 ] || e2e_fail "the program did not end normally"
e2e_expect_restored
[ "$(od -An -tx1 "$E2E_DIR/display.cfg" | tr -s ' \n' ' ')" = " 20 30 20 0d 0a 20 31 20 0d 0a " ] ||
  e2e_fail "the old display.cfg was changed"
e2e_pass
