# The channel list commands as the built program runs them: export to
# standard output, import back over the same file, a refused list, show.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

work=$E2E_DIR
fixture="$QM590_TEST_DATA/band-v-2k5.dat"

"$QM590" export "$fixture" -o - >"$work/list.csv" || e2e_fail "export ended with status $?"
head -1 "$work/list.csv" | grep -q '^Location,Name,Frequency,Duplex,Offset,Tone,' || e2e_fail "export header: $(head -1 "$work/list.csv")"
out=$("$QM590" import "$work/list.csv" --base "$fixture" -o "$work/back.dat") || e2e_fail "import ended with status $?"
cmp -s "$work/back.dat" "$fixture" || e2e_fail "export and import over the same file changed it"
[ "$out" = "$work/back.dat: the data check passes with the reference step 2.5 kHz" ] || e2e_fail "import said '$out'"

printf 'Location,Frequency,Tone,rToneFreq\n1,146.52,Tone,101.1\n' >"$work/bad.csv"
status=0
err=$("$QM590" import "$work/bad.csv" -o "$work/bad.dat" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || e2e_fail "a refused list ended with status $status"
[ "$err" = "qm590: $work/bad.csv: line 2: rToneFreq 101.1 is not a CTCSS tone of the radio (the nearest tone of the radio is 100.0)" ] || e2e_fail "refused list: '$err'"
[ ! -e "$work/bad.dat" ] || e2e_fail "a refused list wrote a data file"

out=$("$QM590" show "$fixture") || e2e_fail "show ended with status $?"
grep -q '^A   163.5725  100.0 ' <<<"$out" || e2e_fail "show has no channel A row: $out"
out=$("$QM590" show "$fixture" --wide) || e2e_fail "show --wide ended with status $?"
grep -q '^CHANNEL A  163.5725  CTCSS 100.0 ' <<<"$out" || e2e_fail "show --wide has no channel A row: $out"

# A list as CHIRP saves a new one starts at Location 0: --renumber takes it.
"$QM590" import "$QM590_TEST_DATA/chirp-new-list.csv" --renumber -o "$work/chirp.dat" >/dev/null 2>&1 ||
  e2e_fail "import --renumber of a CHIRP list ended with status $?"

e2e_pass
