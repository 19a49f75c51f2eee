# cmake --install puts the bash completion where bash-completion's loader
# finds it, and what it completes is what the program takes: the commands of
# --help, each command's options as its --help lists them, data files, CSV
# files, the devices of qm590 ports and the journal's entry numbers.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"
: "${QM590_BUILD_DIR:?QM590_BUILD_DIR must name the build tree}"
: "${QM590_SIM:?QM590_SIM must name the built simulator}"
loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] || install_fail "$loader is missing (scripts/setup installs bash-completion)"

prefix=$INSTALL_TMP/prefix
log=$(cmake --install "$QM590_BUILD_DIR" --prefix "$prefix" 2>&1) || install_fail "cmake --install failed: $log"
completion=$prefix/share/bash-completion/completions/qm590
[ -f "$completion" ] || install_fail "cmake --install puts no $completion"

# The loader finds it by the command's name, through XDG_DATA_DIRS.
found=$(XDG_DATA_DIRS=$prefix/share bash -c 'source "$1"; _completion_loader qm590; complete -p qm590' _ "$loader" 2>&1) ||
  install_fail "bash-completion does not load the completion: $found"
[ "$found" = "complete -F _qm590 qm590" ] || install_fail "complete -p qm590 says: $found"

# A machine of the test's own: qm590 on PATH lists the simulator's
# pseudo-terminal as a port (a real device is never listed or opened),
# and the journal holds three entries.
"$QM590_SIM" --quiet >"$INSTALL_TMP/sim.out" 2>/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null; rm -rf "$INSTALL_TMP"' EXIT
for _ in $(seq 100); do [ -s "$INSTALL_TMP/sim.out" ] && break; sleep 0.05; done
device=$(head -n 1 "$INSTALL_TMP/sim.out")
[ -n "$device" ] || install_fail "the simulator gave no device"
mkdir "$INSTALL_TMP/bin"
cat >"$INSTALL_TMP/bin/qm590" <<WRAP
#!/bin/sh
[ "\$*" = ports ] && exec "$QM590" ports "$device"
exec "$QM590" "\$@"
WRAP
chmod +x "$INSTALL_TMP/bin/qm590"
export PATH="$INSTALL_TMP/bin:$PATH" XDG_STATE_HOME=$INSTALL_TMP/state
mkdir -p -m 700 "$XDG_STATE_HOME/qm590/journal"
for n in 1 2 3; do
  printf '2026-12-25 11:0%s:00 +0000\tread\tcompleted\t/dev/ttyUSB0\t-\t17424 bytes received\t-\n' "$n"
done >"$XDG_STATE_HOME/qm590/journal/journal.log"
chmod 600 "$XDG_STATE_HOME/qm590/journal/journal.log"
work=$INSTALL_TMP/work
mkdir -p "$work/folder"
touch "$work/FLEET.DAT" "$work/old.dat" "$work/list.csv" "$work/notes.txt"
cd "$work"

# offers WORD...: what completion offers for the last word, sorted, on one line.
offers() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _qm590 2>/dev/null
           printf "%s\n" "${COMPREPLY[@]}" | sort -u | tr "\n" " "' _ "$completion" "$@" | sed 's/ $//'
}
expect() {
  local want=$1
  shift
  local got
  got=$(offers "$@")
  [ "$got" = "$want" ] || install_fail "completing '$*' offers '$got', not '$want'"
}

# The commands and each command's options, as --help gives them.
help=$("$QM590" --help)
commands=$(grep -E '^(usage: |       )qm590 [a-z]' <<<"$help" | awk '{ print ($1 == "usage:") ? $3 : $2 }' | sort -u | tr '\n' ' ')
expect "${commands% }" qm590 ""
# "-x, --name" and "--name VALUE": both names count.
options_of() { sed -n '/^options:$/,/^$/p' | grep -E '^  +-' | grep -oE -- '(^ +|, )-{1,2}[a-z0-9][a-z0-9-]*' |
  sed -E 's/^[ ,]+//' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
expect "$(printf '%s\n' "$help" | sed -n '/^options:$/,$p' | options_of)" qm590 -
for command in $commands; do
  want=$("$QM590" "$command" --help | options_of)
  [ -n "$want" ] || install_fail "qm590 $command --help lists no option"
  expect "$want" qm590 "$command" -
done

# What goes in each place.
cases=(
  "FLEET.DAT folder old.dat|qm590 check ''"
  "FLEET.DAT|qm590 show F"
  "FLEET.DAT folder old.dat|qm590 diff FLEET.DAT ''"
  "folder list.csv|qm590 import ''"
  "FLEET.DAT folder old.dat|qm590 import list.csv --base ''"
  "FLEET.DAT folder old.dat|qm590 import list.csv -o ''"
  "folder list.csv|qm590 export FLEET.DAT -o ''"
  "FLEET.DAT folder list.csv notes.txt old.dat|qm590 decode ''"
  "$device|qm590 program FLEET.DAT --port ''"
  "$device|qm590 verify FLEET.DAT --port = ''"
  "$device|qm590 --com1 ''"
  "$device|qm590 ports ''"
  "com1 com2|qm590 ports --set ''"
  "$device none|qm590 ports --set com2 ''"
  "1 2 3|qm590 journal --restore ''"
  "1 2 3|qm590 journal --restore ="
  "2|qm590 journal --restore = 2"
  "|qm590 program FLEET.DAT --ani ''"
  "sheet show|qm590 --com1 /dev/null --com2 none sh"
)
for c in "${cases[@]}"; do
  eval "words=(${c#*|})"
  expect "${c%%|*}" "${words[@]}"
done
install_pass
