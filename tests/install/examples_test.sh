# Every example command line of the README, of the manual's examples and of
# each command's --help runs as it is written, for a reader who has put the
# build on PATH as the README says (export PATH="$PWD/build:$PATH"). Lines
# that need a radio (--port), the machine's serial ports (qm590 ports) or the
# full screen (--com1) are left to the tests of those.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"

build=$(dirname "$QM590")
PATH="$build:$PATH"
export PATH
[ "$(command -v qm590)" = "$build/qm590" ] || install_fail "qm590 on PATH is $(command -v qm590)"
command -v qm590-sim >/dev/null || install_fail "qm590-sim is not on PATH"

work=$INSTALL_TMP
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
data=$QM590_SOURCE_DIR/tests/data
cd "$work"
# The files the examples name.
cp "$data/emergency-ch5.dat" FLEET.DAT
cp "$data/band-v-2k5.dat" OLD.DAT
cp "$data/chirp-new-list.csv" chirp-saved.csv
qm590 export FLEET.DAT -o repeaters.csv
qm590 encode FLEET.DAT -o RECEIVED.IMG
# A journal of 42 transfers, each with its image, as Program leaves them;
# the newest, 42, programmed OLD.DAT.
mkdir -p -m 700 state/qm590/journal
cp RECEIVED.IMG state/qm590/journal/fleet.img
qm590 encode OLD.DAT -o state/qm590/journal/old.img
chmod 600 state/qm590/journal/*.img
for n in $(seq 42); do
  printf '2026-12-25 11:%02d:00 +0000\tprogram\tcompleted\t/dev/ttyUSB0\tFLEET.DAT\t7 passes sent\t%s\n' \
    $((n % 60)) "$([ "$n" = 42 ] && echo old.img || echo fleet.img)"
done >state/qm590/journal/journal.log
chmod 600 state/qm590/journal/journal.log
lp() { cat >/dev/null; }  # no printer here: the sheet goes nowhere
export -f lp

# The example lines: README's code blocks and the manual's .EX blocks, then
# the example of each command's --help.
examples=$(
  awk '/^```/ { inside = !inside; next } inside && /^(\$ )?(qm590 |for )/' "$QM590_SOURCE_DIR/README.md" | sed 's/^\$ //'
  sed -n '/^\.EX$/,/^\.EE$/p' "$QM590_SOURCE_DIR/docs/man/qm590.1" | sed 's/\\-/-/g; s/\\(lq/"/g; s/\\(rq/"/g' |
    grep -E '^(qm590 |for )'
  for name in $(qm590 --help | grep -E '^(usage: |       )qm590 [a-z]' | awk '{ print ($1 == "usage:") ? $3 : $2 }' | sort -u); do
    qm590 "$name" --help | sed -n '/^example:$/{n;s/^  //;p}'
  done
)
count=0
ran=""
while IFS= read -r line; do
  # The usage forms (placeholders in capitals and brackets) are no examples.
  [[ $line =~ \[|COMMAND|DEVICE|\ \|\ -- ]] && continue
  [[ $line =~ --port|--com1|^qm590\ ports ]] && continue
  command=${line%%  #*}
  status=0
  out=$(bash -c "$command" 2>&1 </dev/null) || status=$?
  # diff and verify answer 1 for "different"; that is the example working.
  if [[ $command == "qm590 diff "* ]]; then
    [ "$status" -le 1 ] || install_fail "'$command' ended with $status: $out"
  else
    [ "$status" -eq 0 ] || install_fail "'$command' ended with $status: $out"
  fi
  # A comment that gives the output ("# 6.25") is the output.
  if [[ $line =~ \ \ #\ ([0-9.]+)$ ]]; then
    [ "$out" = "${BASH_REMATCH[1]}" ] || install_fail "'$command' printed '$out', not ${BASH_REMATCH[1]}"
  fi
  count=$((count + 1))
  ran+="$command"$'\n'
done <<<"$examples"
# The journal's example restores the newest entry.
[ -f LAST.DAT ] && cmp -s <(qm590 encode LAST.DAT -o -) state/qm590/journal/old.img ||
  install_fail "qm590 journal --help's example did not restore the newest entry"
[ "$count" -ge 15 ] || install_fail "only $count example lines were found: $examples"
echo "$ran" >&2
install_pass
