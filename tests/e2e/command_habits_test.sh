# The habits of the command line that scripts rely on: -- ends the options,
# - as an input is standard input, -y is --yes, a failed write to standard
# output ends with status 1 and "write error", and qm590-sim answers
# --version and usage errors as qm590 does.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
cd "$E2E_DIR"
cp "$data/emergency-ch5.dat" FIELD.DAT
cp "$data/band-v-2k5.dat" OTHER.DAT

# -- ends the options: a file whose name begins with - can be given.
cp FIELD.DAT ./-odd.DAT
out=$("$QM590" check -- -odd.DAT) || e2e_fail "check -- -odd.DAT ended with status $?"
[ "$out" = "6.25" ] || e2e_fail "check -- -odd.DAT printed '$out'"
status=0
err=$("$QM590" check -odd.DAT 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -qF "qm590: check: unknown option -odd.DAT" <<<"$err" ||
  e2e_fail "without --, -odd.DAT was taken as a file ($status): $err"
# After -- even --help is a file name, for every kind of command.
for args in "show -- --help" "sheet -o - -- --help" "program --yes --port /nonexistent/ttyX -- --help" "diff FIELD.DAT -- --help"; do
  status=0
  # shellcheck disable=SC2086
  err=$("$QM590" $args 2>&1 >/dev/null </dev/null) || status=$?
  [ "$status" -ge 1 ] && grep -qF "qm590: --help: no such file or directory" <<<"$err" ||
    e2e_fail "'qm590 $args' ended with $status: $err"
done
"$QM590" ports -- -nodevice | grep -q '^-nodevice .*no such device' || e2e_fail "ports -- -nodevice: $("$QM590" ports -- -nodevice)"
status=0
"$QM590" journal -- extra >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || e2e_fail "journal -- extra ended with $status"

# - is standard input wherever a data file, an image or a list is read.
[ "$("$QM590" check - <FIELD.DAT)" = "6.25" ] || e2e_fail "check - did not read standard input"
[ "$("$QM590" show - <FIELD.DAT)" = "$("$QM590" show FIELD.DAT)" ] || e2e_fail "show - differs from show FIELD.DAT"
cat FIELD.DAT | "$QM590" sheet - -o - | cmp -s - <("$QM590" sheet FIELD.DAT -o -) || e2e_fail "sheet - from a pipe differs"
"$QM590" encode FIELD.DAT -o - | "$QM590" decode - -o COPY.DAT || e2e_fail "encode | decode - ended with $?"
"$QM590" diff FIELD.DAT COPY.DAT || e2e_fail "the decoded copy differs: $("$QM590" diff FIELD.DAT COPY.DAT)"
"$QM590" export FIELD.DAT -o - | "$QM590" import - -o BACK.DAT --base FIELD.DAT >/dev/null ||
  e2e_fail "export | import - ended with $?"
cmp -s FIELD.DAT BACK.DAT || e2e_fail "export | import - did not give the file back byte for byte"
"$QM590" diff - OTHER.DAT <FIELD.DAT >/dev/null && e2e_fail "diff - OTHER.DAT found no difference"
# The list of --ani-list too, checked before any port is opened.
status=0
err=$(printf 'XYZ\n' | "$QM590" program OTHER.DAT --port /nonexistent/ttyX --yes --ani-list - 2>&1) || status=$?
[ "$status" -eq 1 ] && [[ $err == "qm590: standard input: line 1: invalid ANI code XYZ"* ]] ||
  e2e_fail "--ani-list - ($status): $err"
status=0
err=$("$QM590" show - 2>&1 </dev/null) || status=$?
[ "$status" -eq 1 ] && [[ $err == "qm590: standard input: not a data file"* ]] ||
  e2e_fail "an empty standard input ($status): $err"

# -y is --yes: it cannot go with --repeat either.
status=0
err=$("$QM590" program FIELD.DAT -y --repeat 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -qF -- "--repeat asks before each batch and cannot go with --yes" <<<"$err" ||
  e2e_fail "-y was not --yes ($status): $err"

# A failed write to standard output: status 1 and one "write error" line.
[ -w /dev/full ] || e2e_skip "no /dev/full"
for args in "--help" "--version" "check --help" "check FIELD.DAT" "show FIELD.DAT" "sheet FIELD.DAT -o -" \
  "journal" "diff FIELD.DAT FIELD.DAT --help"; do
  status=0
  # shellcheck disable=SC2086
  err=$("$QM590" $args 2>&1 >/dev/full) || status=$?
  [ "$status" -eq 1 ] && [ "$err" = "qm590: write error: no space left on device" ] ||
    e2e_fail "'qm590 $args >/dev/full' ended with $status: $err"
done
for args in "--help" "--version"; do
  status=0
  err=$("$sim" "$args" 2>&1 >/dev/full) || status=$?
  [ "$status" -eq 1 ] && [ "$err" = "qm590-sim: write error: no space left on device" ] ||
    e2e_fail "'qm590-sim $args >/dev/full' ended with $status: $err"
done

# qm590-sim: the version of the build, and usage errors in qm590's form.
[ "$("$sim" --version)" = "$("$QM590" --version | sed 's/^qm590 /qm590-sim /')" ] ||
  e2e_fail "qm590-sim --version printed '$("$sim" --version)'"
for args in "--bogus" "--after" "--send --echo" "--passes=0" "--echo=1" "extra" "--quiet -- extra"; do
  status=0
  # shellcheck disable=SC2086
  err=$("$sim" $args 2>&1 >/dev/null </dev/null) || status=$?
  [ "$status" -eq 2 ] || e2e_fail "'qm590-sim $args' ended with status $status, not 2"
  [[ $(head -1 <<<"$err") == "qm590-sim: "* ]] || e2e_fail "'qm590-sim $args' gave '$err'"
  sed -n 2p <<<"$err" | grep -q '^usage: qm590-sim \[' || e2e_fail "'qm590-sim $args' shows no usage: $err"
done
e2e_pass
