# ./demo.sh as a newcomer meets it: its --help says what the README says,
# its folder holds SAMPLE.DAT for Load, Program sends it, and after a
# Program stopped by Esc, Read gets back the image of SAMPLE.DAT and the
# simulator says so. The temporary folder goes away at the end.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"
demo=$(cd "$data/../.." && pwd)/demo.sh
built=$(dirname "$sim")

help=$("$demo" --help) || e2e_fail "demo.sh --help ended with $?"
for says in "./demo.sh [IMAGE]" "SAMPLE.DAT" "Esc or Ctrl-X" "qm590-sim --help" "Transfer, Read (F7)" \
  "the last whole pass the radio received" "File, Exit"; do
  grep -qF -- "$says" <<<"$(tr '\n' ' ' <<<"$help" | tr -s ' ')" || e2e_fail "demo.sh --help does not say '$says': $help"
done

mkdir "$E2E_STATE/tmp"
cat >"$E2E_STATE/run" <<EOF
QM590_DEMO_BUILT=$(printf '%q' "$built") TMPDIR=$(printf '%q' "$E2E_STATE/tmp") bash $(printf '%q' "$demo") 2>$(printf '%q' "$E2E_STATE/demo.err")
echo \$? >$(printf '%q' "$E2E_STATE/status")
exec sleep 100000
EOF
e2e_tmux new-session -d -s e2e -x 250 -y 50 "bash $(printf '%q' "$E2E_STATE/run")"
e2e_wait_for "Press Enter to start."
e2e_screen | grep -qF "File, Load (F4) offers SAMPLE.DAT" || e2e_fail "the demo does not say to load SAMPLE.DAT"
e2e_keys Enter
e2e_wait_for "Alt= Menu"
e2e_keys F4
e2e_wait_for "SAMPLE.DAT"
e2e_keys Enter
e2e_wait_gone "SAMPLE.DAT"
e2e_keys F6
e2e_wait_for "***** Deactivate the PB770 programmer *****"
e2e_keys Enter
e2e_wait_for "1. Turn On the QM590 radio." 15
e2e_keys Enter
e2e_wait_for "Pass 1 of 7"
e2e_stop_programming

# Read after the stop: no whole pass has come, so the radio sends SAMPLE.DAT's image.
e2e_start_reading
e2e_wait_gone "....Reading...." 45  # the image at the radio's own pace, about 20 s
e2e_screen | grep -qF "Communication failed" && e2e_fail "the read failed"
e2e_keys F8
e2e_wait_for "CHANNEL 1"
e2e_screen | grep -q "RX Frequency *: *139\.9725" || e2e_fail "Read did not give SAMPLE.DAT's channel 1"
e2e_keys Escape
e2e_wait_gone "CHANNEL 1"
e2e_keys C-x
e2e_wait_for "Do you really want to go back to DOS ?"
e2e_keys Enter
deadline=$((SECONDS + E2E_TIMEOUT))
until [ -s "$E2E_STATE/status" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the demo did not end"
  sleep 0.05
done
[ "$(cat "$E2E_STATE/status")" = 0 ] || e2e_fail "the demo ended with $(cat "$E2E_STATE/status"): $(cat "$E2E_STATE/demo.err")"
e2e_screen >"$E2E_STATE/demo.out"
grep -qF "What the simulated radio saw:" "$E2E_STATE/demo.out" || e2e_fail "the demo did not say what the radio saw"
grep -qE "the radio sends 17424 bytes: the image of .*/SAMPLE.DAT \(no whole pass received yet\)" "$E2E_STATE/demo.out" ||
  e2e_fail "the simulator did not say it sent SAMPLE.DAT's image: $(cat "$E2E_STATE/demo.out")"
grep -q "problem:" "$E2E_STATE/demo.out" && e2e_fail "the simulator found problems: $(cat "$E2E_STATE/demo.out")"
[ -z "$(ls -A "$E2E_STATE/tmp")" ] || e2e_fail "the demo left its folder: $(ls -A "$E2E_STATE/tmp")"
e2e_pass
