# File, Print (F5) on a private print server whose printer writes into a
# file; then a stopped printer; then the same lines from "qm590 sheet", with
# blank lines where the print job has a form feed. The print service's library
# is loaded by the first Print, not at start-up.
source "$QM590_E2E_LIB"

cups_script=$(cd "$(dirname "$QM590_E2E_LIB")/../support" && pwd)/cups_server.sh
cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/qm590-e2e-cups-XXXXXX")
print_cleanup() {
  bash "$cups_script" stop "$cups_dir" || true
  rm -rf "$cups_dir"
  e2e_cleanup
}
trap print_cleanup EXIT

command -v cupsd >/dev/null || e2e_fail "cupsd is not installed (scripts/setup installs it)"
bash "$cups_script" start "$cups_dir" || e2e_fail "the print server did not start"
export CUPS_SERVER=$cups_dir/cups.sock
unset LPDEST
export PRINTER=sheet  # not an lpoptions default of whoever runs the test
queue_empty() { [ -z "$(lpstat -o sheet)" ]; }

# The sheet of the start-up data: the common page of 12 lines and 52 blank
# ones, each line ending in CR LF. The print job sends the check line first
# and ends the page with a form feed in place of the blank lines.
expected=$cups_dir/expected
common_page() {
  printf '%s\r\n' \
    "                  ************ QM590 V ************" \
    "" \
    "" \
    "     Battery Save Timer  : OFF" \
    "     Time-out Timer      : OFF" \
    "     CTCSS Reverse Burst : OFF " \
    "     ANI/EMERGENCY       :              First Delay         : 500 msec." \
    "             DTMF Timing" \
    "                 Tone On         : 160 msec." \
    "                 Tone Off        : 80 msec." \
    "             ANI Transmit Timing : ANI OFF" \
    ""
}
{ printf '    \r\n'; common_page; printf '\f'; } >"$expected"
{ common_page; for _ in $(seq 52); do printf '\r\n'; done; } >"$cups_dir/expected.txt"

if ldd "$QM590" | grep -q libcups; then e2e_fail "the program is linked with libcups: $(ldd "$QM590" | grep libcups)"; fi
e2e_start --com1 none --com2 none
e2e_wait_for "Alt= Menu"
maps=/proc/$(e2e_pid)/maps
if grep -q libcups "$maps"; then e2e_fail "libcups is loaded before Print"; fi
e2e_keys F5
deadline=$((SECONDS + E2E_TIMEOUT))
until cmp -s "$expected" "$cups_dir/sheet.out"; do
  [ $SECONDS -lt $deadline ] ||
    e2e_fail "the printed sheet differs: $(diff <(cat -A "$expected") <(cat -A "$cups_dir/sheet.out" 2>&1) | head -20)"
  sleep 0.05
done
bash "$cups_script" idle "$cups_dir" || e2e_fail "jobs still waiting"
e2e_wait_gone "Please Wait"
grep -q libcups "$maps" || e2e_fail "Print did not load libcups"
grep -q ' lpi=' "$cups_dir/options/sheet" || e2e_fail "the job has no layout: $(cat "$cups_dir/options/sheet")"

# A stopped printer: the fault is shown once, and no job is left behind.
: >"$cups_dir/sheet.out"
cupsdisable sheet
e2e_keys F5
e2e_wait_for "Printer fault"
e2e_keys Enter
e2e_wait_gone "Printer fault"
queue_empty || e2e_fail "a job was left on the stopped printer: $(lpstat -o sheet)"
cupsenable sheet
bash "$cups_script" idle "$cups_dir" || e2e_fail "jobs still waiting"
[ ! -s "$cups_dir/sheet.out" ] || e2e_fail "the stopped printer printed: $(cat -A "$cups_dir/sheet.out" | head)"

e2e_exit
# The fault's reason is left where it can be read once the screen is gone.
grep -qxF "qm590: the last Print failed: the printer sheet is stopped" "$E2E_STATE/stderr" ||
  e2e_fail "no reason for the fault on standard error: $(cat "$E2E_STATE/stderr")"

# The sub-command writes the sheet as text, blank lines and all, for a data
# file of the defaults, and has no use for the print service.
LD_DEBUG=files "$QM590" sheet "$QM590_TEST_DATA/defaults.dat" -o "$cups_dir/command.out" 2>"$cups_dir/loaded" ||
  e2e_fail "qm590 sheet failed"
grep -q "file=libc.so" "$cups_dir/loaded" || e2e_fail "LD_DEBUG shows no loading: $(head -3 "$cups_dir/loaded")"
if grep -q libcups "$cups_dir/loaded"; then e2e_fail "qm590 sheet loaded libcups"; fi
cmp "$cups_dir/expected.txt" "$cups_dir/command.out" || e2e_fail "qm590 sheet wrote other bytes"
"$QM590" sheet "$QM590_TEST_DATA/defaults.dat" -o - | cmp - "$cups_dir/expected.txt" ||
  e2e_fail "qm590 sheet -o - wrote other bytes"
e2e_pass
