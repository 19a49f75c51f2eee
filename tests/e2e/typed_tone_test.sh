#!/usr/bin/env bash
# Tones and DCS codes typed in the channel editor of the real program: each
# key takes the first value that begins with the keys typed so far, another
# key or a pause of 1.5 s starts afresh, and the typed values are stored.
source "${QM590_E2E_LIB:?}"

e2e_start --com1 none --com2 none
e2e_wait_for "Data"

e2e_keys F8
e2e_wait_for " CHANNEL DATA "
e2e_wait_for "CHANNEL 1"

# Row 9 is RX Tone Type and RX Tone, 11 TX Tone Type and TX Tone.
e2e_type 4500125
e2e_keys Down +                    # TX takes the RX frequency; RX Tone Type CTCSS
e2e_wait_for "RX Tone  [+/-] :  67.0"
e2e_keys Right
e2e_type 127
e2e_wait_for "RX Tone  [+/-] :  127.3"
e2e_keys Left Right                # another key: typing starts afresh
e2e_type 9
e2e_wait_for "RX Tone  [+/-] :  91.5"
sleep 1.6                          # the pause itself: 1 is then no longer 91
e2e_type 1
e2e_wait_for "RX Tone  [+/-] :  100.0"
e2e_type 6                         # without a pause: 16
e2e_wait_for "RX Tone  [+/-] :  162.2"
e2e_keys Left Right
e2e_type 69.4
e2e_wait_for "RX Tone  [+/-] :  69.4"
e2e_keys + Left Down               # + still steps; leaving copies the tone to TX
e2e_wait_for "TX Tone  [+/-] :  71.9"

e2e_keys PageDown
e2e_wait_for "CHANNEL 2"
e2e_type 4600000
e2e_keys Down + +                  # RX Tone Type DCS INVERT
e2e_wait_for "DCS Code [+/-] :  23"
e2e_keys Right
e2e_type 754
e2e_wait_for "DCS Code [+/-] :  754"
e2e_keys Left Right
e2e_type 1
e2e_wait_for "DCS Code [+/-] :  114"
e2e_keys Left Right
e2e_type 02                        # a DCS code with its leading zero
e2e_wait_for "DCS Code [+/-] :  23"
e2e_keys Left Right 7 5 4          # one key at a time
e2e_wait_for "DCS Code [+/-] :  754"

e2e_keys PageUp
e2e_wait_for "CHANNEL 1"
e2e_row 9 | grep -qF " CTCSS            RX Tone  [+/-] :  71.9" || e2e_fail "channel 1 RX tone"
e2e_row 11 | grep -qF " CTCSS            TX Tone  [+/-] :  71.9" || e2e_fail "channel 1 TX tone"
e2e_keys PageDown
e2e_wait_for "CHANNEL 2"
e2e_row 9 | grep -qF " DCS INVERT       DCS Code [+/-] :  754" || e2e_fail "channel 2 RX code"

e2e_keys Escape
e2e_wait_gone " CHANNEL DATA "
e2e_save CH12
# Lines 23 to 28 channel 1, 37 to 42 channel 2: the frequencies, the tone
# types and the tone indexes (3 is 71.9 Hz; 104 is DCS 754, and channel 2
# has no TX tone).
saved=$(sed -n '23,28p;37,42p' "$E2E_DIR/CH12.DAT" | tr -d '\r' | tr '\n' '|')
[ "$saved" = " 450.0125 | 450.0125 | 2 | 2 | 3 | 3 | 460 | 460 | 3 | 1 | 104 | 1 |" ] ||
  e2e_fail "the data file holds '$saved'"
e2e_exit
e2e_pass
