# Keys as tmux sends them, whatever TERM names: Home and End (ESC [ 1 ~ and
# ESC [ 4 ~, unknown to xterm's description) open the go-to and copy dialogs
# of the channel editor; sequences that mean nothing leave the editor and the
# frequency typed in it as they were; the keypad's + and - in application
# mode step a value; a mouse click in the SGR form of reports opens a menu.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

# Raw bytes, as a terminal sends them.
send_bytes() { e2e_tmux send-keys -t e2e -H "$@"; }

expect_row() {
  e2e_row "$1" | grep -qF -- "$2" || e2e_fail "TERM=$term: row $1 does not hold '$2'"
}
expect_editor() {
  e2e_screen | grep -qF " CHANNEL DATA " || e2e_fail "TERM=$term: the channel editor closed"
}

for term in xterm-256color screen; do
  E2E_ENV=(TERM="$term")
  e2e_tmux kill-server 2>/dev/null || true
  e2e_start --com1 none --com2 none
  e2e_wait_for "** QM590"
  # A click on File in the SGR form of mouse reports: ESC [ < 0 ; 3 ; 1 M, then m.
  send_bytes 1b 5b 3c 30 3b 33 3b 31 4d 1b 5b 3c 30 3b 33 3b 31 6d
  e2e_wait_for "Load      F4"
  e2e_keys Escape
  e2e_wait_gone "Load      F4"
  e2e_keys F8
  e2e_wait_for " CHANNEL DATA "
  e2e_type 4500125
  e2e_wait_for "RX Frequency                :  450.0125"

  e2e_keys F11                             # a key the system has no use for
  send_bytes 1b 5b 39 39 7e                # ESC [ 99 ~: no key at all
  send_bytes 1b 5b 32 37 3b 35 3b 35 37 7e # Ctrl-9 as modifyOtherKeys sends it
  send_bytes 1b 31                         # Alt-1
  send_bytes 1b 5b 31 3b                   # cut short by the next key
  e2e_keys Down                            # on to RX Tone Type: TX takes the RX frequency
  e2e_wait_for "TX Frequency                :  450.0125"
  expect_row 8 "RX Frequency                :  450.0125"
  expect_editor

  send_bytes 1b 4f 6b                      # the keypad's + in application mode
  e2e_wait_for "RX Tone  [+/-] :  67.0"
  send_bytes 1b 4f 6d                      # and its -
  e2e_wait_gone "RX Tone  [+/-]"
  expect_row 9 "RX Tone Type       [+/-]    :  NO TONE"

  e2e_keys Home
  e2e_wait_for "Go to channel [1..13]"
  e2e_keys Escape
  e2e_wait_gone "Go to channel"
  e2e_keys End
  e2e_wait_for "Copy from CHANNEL"
  e2e_keys Escape
  e2e_wait_gone "Copy from CHANNEL"
  expect_row 8 "RX Frequency                :  450.0125"
  expect_editor

  e2e_keys Escape
  e2e_wait_gone " CHANNEL DATA "
  e2e_exit
done
e2e_pass
