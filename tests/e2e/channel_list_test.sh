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
# Locations 0 to 5 become channels 1 to 6, in their order: the name cut to the
# four tag characters, the offset taken by its direction, a tone on transmit
# only (Tone), on both (TSQL), DCS codes with their polarities (DTCS, RN),
# the cross pair, a receive-only channel; 5 W and more is high power.
expected='CH  RX FREQ.  TONE   TX FREQ.  TONE   LOW  LOCK  TOT/INH  ANI/EM  PRIOR.  TAG
1   146.5200  -      146.5200  -      OFF  OFF   OFF/OFF  OFF     OFF     Simp
2   145.6500  -      145.0500  69.4   OFF  OFF   OFF/OFF  OFF     OFF     Hill
3   145.7250  118.8  145.1250  118.8  ON   OFF   OFF/OFF  OFF     OFF     Town
4   147.5550  D754N  147.5550  D754I  ON   OFF   OFF/OFF  OFF     OFF     Club
5   147.5700  D114N  147.5700  100.0  OFF  OFF   OFF/OFF  OFF     OFF     Cros
6   162.5500  -      000.0000  -      OFF  OFF   OFF/OFF  OFF     OFF     Rx o'
out=$("$QM590" show "$work/chirp.dat") || e2e_fail "show of the imported list ended with status $?"
[ "$(sed -n 1,7p <<<"$out")" = "$expected" ] || e2e_fail "the imported channels are not the list's: $out"
[ "$(sed -n 8p <<<"$out")" = "TONE: CTCSS tone in Hz, or DCS code with N non-inverted, I inverted; - none" ] ||
  e2e_fail "the imported data has channels beyond the list's six: $out"

e2e_pass
