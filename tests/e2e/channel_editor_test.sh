#!/usr/bin/env bash
# The channel editor in the real program: F8 opens it on channel 1; a receive
# frequency typed there is copied to transmit, a tone is stepped, Page Down
# stores the channel, and the channel shows the same on coming back to it,
# in the data file that Save writes, and after the editor is opened again.
source "${QM590_E2E_LIB:?}"

e2e_start --com1 none --com2 none
e2e_wait_for "Data"

e2e_keys F8
e2e_wait_for " CHANNEL DATA "
e2e_wait_for "CHANNEL 1"

# Row 8 is RX Frequency, 9 RX Tone Type and RX Tone, 10 TX Frequency, 11 TX Tone Type.
expect_channel_one() {
  e2e_wait_for "CHANNEL 1"
  e2e_row 8 | grep -qF "RX Frequency                :  450.0125" || e2e_fail "RX frequency"
  e2e_row 10 | grep -qF "TX Frequency                :  450.0125" || e2e_fail "TX frequency"
  e2e_row 9 | grep -qF " CTCSS            RX Tone  [+/-] :  69.4" || e2e_fail "RX tone"
  e2e_row 11 | grep -qF " CTCSS            TX Tone  [+/-] :  69.4" || e2e_fail "TX tone"
}

e2e_type 4500125
e2e_keys Down                      # TX takes the RX frequency
e2e_wait_for "TX Frequency                :  450.0125"
e2e_keys +                         # RX Tone Type CTCSS
e2e_wait_for "RX Tone  [+/-] :  67.0"
e2e_keys Right +                   # the RX tone one up
e2e_wait_for "RX Tone  [+/-] :  69.4"
e2e_keys Left Down                 # leaving RX Tone Type copies the tone to TX
e2e_wait_for "TX Tone  [+/-] :  69.4"
e2e_keys PageDown
e2e_wait_for "CHANNEL 2"
e2e_row 8 | grep -qF ":  000.0000" || e2e_fail "channel 2 is not empty"
e2e_keys PageUp
expect_channel_one

e2e_keys Escape
e2e_wait_gone " CHANNEL DATA "
e2e_keys F2
e2e_wait_for "SAVE DATA UNDER FILE NAME"
e2e_type CH1
e2e_keys Enter
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -f "$E2E_DIR/CH1.DAT" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "Save wrote no CH1.DAT"
  sleep 0.05
done
e2e_wait_gone "Saving"
e2e_wait_gone "SAVE DATA UNDER FILE NAME"
# Line 2 the band (U), lines 23 to 28 channel 1: RX and TX frequency, RX and
# TX tone type (CTCSS), RX and TX tone index (2 is 69.4 Hz).
saved=$(sed -n '2p;23,28p' "$E2E_DIR/CH1.DAT" | tr -d '\r' | tr '\n' '|')
[ "$saved" = " 1 | 450.0125 | 450.0125 | 2 | 2 | 2 | 2 |" ] || e2e_fail "the data file holds '$saved'"

e2e_keys F8
e2e_wait_for " CHANNEL DATA "
expect_channel_one

e2e_keys Escape
e2e_wait_gone " CHANNEL DATA "
e2e_keys C-x
e2e_wait_for "Do you really want to go back to DOS ?"
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "the program did not end cleanly"
e2e_expect_restored
e2e_pass
