# The command line without the full screen: --help, --version, usage errors,
# and the full-screen tool refusing to start without a terminal.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

out=$("$QM590" --help) || e2e_fail "--help ended with status $?"
grep -q '^usage: qm590 \[--com1 DEVICE\] \[--com2 DEVICE\]$' <<<"$out" || e2e_fail "--help shows no usage: $out"
grep -q -- '--version' <<<"$out" || e2e_fail "--help does not list --version"

out=$("$QM590" --version) || e2e_fail "--version ended with status $?"
[[ $out =~ ^qm590\ [0-9]+\.[0-9]+\.[0-9]+ ]] || e2e_fail "--version printed '$out'"
[ "$(wc -l <<<"$out")" -eq 1 ] || e2e_fail "--version printed more than one line"

# Usage errors: status 2, one line that says what is wrong, then the usage.
for args in "--bogus" "--com1" "frobnicate" "--com2 none extra"; do
  # shellcheck disable=SC2086
  status=0
  err=$("$QM590" $args 2>&1 >/dev/null </dev/null) || status=$?
  [ "$status" -eq 2 ] || e2e_fail "'$args' ended with status $status, not 2"
  first=$(head -1 <<<"$err")
  [[ $first == "qm590: "* ]] || e2e_fail "'$args' gave '$first'"
  sed -n 2p <<<"$err" | grep -q '^usage: ' || e2e_fail "'$args' shows no usage after its message"
done

status=0
err=$("$QM590" --com1 none --com2 none 2>&1 </dev/null >/dev/null) || status=$?
[ "$status" -eq 1 ] || e2e_fail "without a terminal the status was $status"
[ "$err" = "qm590: the full-screen program needs a terminal" ] || e2e_fail "without a terminal: '$err'"

e2e_pass
