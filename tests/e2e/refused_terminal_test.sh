# A terminal that cannot show the screen is refused before anything on it
# changes: one line on standard error naming TERM and what it lacks, status 1.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

# A terminal type of 40 columns, described in a directory of the test's own.
terminfo="$E2E_STATE/terminfo"
mkdir -p "$terminfo"
printf 'qm590-narrow|a terminal of 40 columns,\n\tcols#40, use=vt100,\n' >"$E2E_STATE/narrow.src"
tic -x -o "$terminfo" "$E2E_STATE/narrow.src" 2>/dev/null || e2e_skip "tic cannot compile a terminal description"

while IFS='|' read -r term expected; do
  e2e_tmux kill-server 2>/dev/null || true
  E2E_ENV=(TERM="$term" TERMINFO="$terminfo")
  e2e_start --com1 none --com2 none
  status=$(e2e_wait_exit)
  [ "$status" -eq 1 ] || e2e_fail "TERM=$term: status $status"
  e2e_expect_restored
  [ "$(wc -l <"$E2E_STATE/stderr")" -eq 1 ] || e2e_fail "TERM=$term: not one line on standard error"
  grep -qF "qm590: TERM=$term: $expected" "$E2E_STATE/stderr" ||
    e2e_fail "TERM=$term: standard error says '$(cat "$E2E_STATE/stderr")'"
  [ -z "$(e2e_screen | tr -d ' \n')" ] || e2e_fail "TERM=$term: something was drawn"
done <<'EOF_CASES'
dumb|this terminal cannot move the cursor
qm590-narrow|this terminal has 40 columns, fewer than 80
qm590-no-such-terminal|this terminal type is not known
EOF_CASES
e2e_pass
