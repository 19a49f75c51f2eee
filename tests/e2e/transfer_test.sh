#!/usr/bin/env bash
# Program (F6) and Read (F7) through the real program, with the simulated box
# and radio on a pseudo-terminal as COM1: the instructions, the box set-up,
# Esc after the first blocks and the LED message; then a read of an image
# that the editor shows, and the same read with qm590 read.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"

# The image the radio sends, built from the worked examples: band U at
# 6.25 kHz (reference field 0x1F80), channel 1 on 450.0000 MHz both ways
# (receive word 0xFD28, transmit word 0x11940), every other channel empty.
python3 - "$E2E_STATE/radio.img" <<'EOF'
import sys
blocks = [bytearray(16) for _ in range(484)]
def block(address):
    return blocks[address // 16]
common = block(0x0000)
common[0], common[1], common[2], common[9], common[14], common[15] = 0x70, 0x1F, 0x80, 6, 0x91, 0xAA
block(0x0010)[0:3] = bytes([2, 0x3C, 0x01])
block(0x00A0)[0:2] = bytes([1, 1])
block(0x00B0)[0:2] = bytes([13, 13])
for n in range(1, 14):
    block(0x0540 + 0x20 * (n - 1))[1] = 2  # the mark of a missing frequency
    block(0x0550 + 0x20 * (n - 1))[1] = 2
rx, tx = block(0x0540), block(0x0550)
rx[0:7] = bytes([0, 0, 0xFD, 0x28, 0, 0xFE, 1])
tx[0:10] = bytes([0, 1, 0x19, 0x40, 0, 0, 2, 0, 0, 0x01])
image = bytearray()
for k, data in enumerate(blocks):
    a = 16 * k
    image += bytes([0x60 | (a >> 12), 0x70 | ((a >> 8) & 15), 0x80 | ((a >> 4) & 15), 0x90])
    for b in data:
        image += bytes([0x40 | (b >> 4), 0x50 | (b & 15)])
assert len(image) == 17424 and image[-36:-32] == bytes([0x61, 0x7E, 0x83, 0x90])
open(sys.argv[1], "wb").write(image)
EOF

# The radio sends its image 5 s after a box set-up that no image follows,
# after other bytes and a near miss of the sync bytes.
e2e_start_sim device --send "$E2E_STATE/radio.img" --after 5 --fast --prefix "00 ff 60 70 81"

cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"
e2e_start --com1 "$device" --com2 none
e2e_wait_for "Alt= Menu"
e2e_keys F4
e2e_wait_for "FIELD.DAT"
e2e_keys Enter
e2e_wait_gone "FIELD.DAT"

# Program: the two instructions with the box set-up of about 6.2 s between
# them (the first instruction gone meanwhile), Esc once the image is going
# out, and the message that says where it stopped.
e2e_keys F6
e2e_wait_for "***** Deactivate the PB770 programmer *****"
e2e_wait_for "2. Turn On  the PB770 programmer."
# Enter twice: the second, typed during the box set-up, must not answer the
# next instruction before the operator has seen it.
e2e_keys Enter Enter
e2e_wait_gone "***** Deactivate the PB770 programmer *****" 3
e2e_screen | grep -qF "1. Turn On the QM590 radio." && e2e_fail "the box set-up took no time"
e2e_wait_for "1. Turn On the QM590 radio." 15
sleep 1
e2e_screen | grep -qF "....Programming...." && e2e_fail "an Enter typed ahead answered 'Turn On the QM590 radio'"
e2e_keys Enter
e2e_wait_for "....Programming...."
e2e_wait_for "Please Wait Approximately 11 Minutes"
e2e_wait_for "Pass 1 of 7"
e2e_keys Escape
e2e_wait_for "Programming stopped by Esc after block"
e2e_wait_for "The radio may hold a partial image."
e2e_screen | grep -qF "If the LED is blinking" && e2e_fail "the LED message after a stop"
stopped_after=$(e2e_screen | sed -n 's/.*Programming stopped by Esc after block \([0-9]*\) of pass 1.*/\1/p')
e2e_keys Enter
e2e_wait_gone "Programming stopped by Esc"
grep -q "box set-up received" "$E2E_STATE/sim.log" || e2e_fail "the box set-up did not reach the box: $(cat "$E2E_STATE/sim.log")"

# Read: the cloning instruction, the wait box, the image into the data.
e2e_read_instruction
e2e_wait_for "turning on the QM590 radio."
e2e_keys Enter
e2e_wait_for "....Reading...."
deadline=$((SECONDS + 20))
while e2e_screen | grep -qF "....Reading...."; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the read did not end; the simulator says: $(cat "$E2E_STATE/sim.log")"
  sleep 0.05
done
e2e_screen | grep -qF "Communication failed" && e2e_fail "the read failed"

# Programming went out in whole frames and stopped inside the first pass.
frames=$(sed -n 's/.*pass 1 cut short after \([0-9]*\) frames and 0 bytes.*/\1/p' "$E2E_STATE/sim.log")
[ -n "$frames" ] && [ "$frames" -ge 1 ] && [ "$frames" -lt 484 ] ||
  e2e_fail "Esc did not stop programming after a whole block: $(cat "$E2E_STATE/sim.log")"
[ "$frames" = "$stopped_after" ] ||
  e2e_fail "the radio got $frames blocks, the screen said $stopped_after: $(cat "$E2E_STATE/sim.log")"
grep -q "the radio has sent its image" "$E2E_STATE/sim.log" || e2e_fail "the radio did not send: $(cat "$E2E_STATE/sim.log")"
grep -q "problem" "$E2E_STATE/sim.log" && e2e_fail "the simulator found problems: $(cat "$E2E_STATE/sim.log")"

# The editor shows what the radio held: channel 1 on 450.0000 MHz both ways.
e2e_keys F8
e2e_wait_for " CHANNEL DATA "
e2e_wait_for "CHANNEL 1"
e2e_screen | grep -q "RX Frequency *: *450\.0000" || e2e_fail "channel 1 does not receive on 450.0000 MHz"
e2e_screen | grep -q "TX Frequency *: *450\.0000" || e2e_fail "channel 1 does not transmit on 450.0000 MHz"
e2e_keys Escape
e2e_wait_gone " CHANNEL DATA "

e2e_exit

# qm590 program on a terminal: an Enter typed twice at the first prompt is
# thrown away before the second, which then waits for its own answer.
e2e_tmux kill-session -t e2e
e2e_start program FIELD.DAT --port "$device"
wait_said() {
  local deadline=$((SECONDS + ${2:-$E2E_TIMEOUT}))
  until grep -qF -- "$1" "$E2E_STATE/stderr" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || e2e_fail "qm590 program never said '$1': $(cat "$E2E_STATE/stderr")"
    sleep 0.05
  done
}
wait_said "2. Turn On  the PB770 programmer."
e2e_keys Enter Enter
wait_said "setting up the PB770 box"
wait_said "1. Turn On the QM590 radio." 15
sleep 1
e2e_keys q Enter
[ "$(e2e_wait_exit 10)" -eq 1 ] || e2e_fail "qm590 program did not stop at the second prompt: $(cat "$E2E_STATE/stderr")"
wait_said "qm590: cancelled"

# The same read from the command line, answered by --yes: the data file it
# writes holds channel 1 on 450 MHz (its lines 23 and 24).
status=0
"$QM590" read "$E2E_DIR/BATCH.DAT" --port "$device" --yes 2>"$E2E_STATE/batch.err" || status=$?
[ "$status" -eq 0 ] || e2e_fail "qm590 read ended with $status: $(cat "$E2E_STATE/batch.err")"
[ "$(sed -n '1p;23p;24p' "$E2E_DIR/BATCH.DAT" | tr -d '\r' | tr '\n' ,)" = "QM590, 450 , 450 ," ] ||
  e2e_fail "BATCH.DAT does not hold channel 1 on 450 MHz: $(head -c 400 "$E2E_DIR/BATCH.DAT")"
grep -qx "qm590: image received" "$E2E_STATE/batch.err" || e2e_fail "qm590 read said: $(cat "$E2E_STATE/batch.err")"
e2e_pass
