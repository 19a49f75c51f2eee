# On a machine without libcups everything but Print works, and Print shows
# "Printer fault" with the reason on standard error once the program ends.
# The library is hidden in a mount namespace of the program's own.
source "$QM590_E2E_LIB"

library=$(ldconfig -p | awk '$1 == "libcups.so.2" {print $NF; exit}')
[ -n "$library" ] || e2e_skip "libcups.so.2 is not installed, so there is nothing to hide"
if [ "$(id -u)" -eq 0 ]; then namespace=(unshare -m); else namespace=(unshare -rm); fi
"${namespace[@]}" sh -c 'mount --bind /dev/null "$0"' "$library" 2>/dev/null ||
  e2e_skip "cannot hide $library in a mount namespace"

# The program, with the library in its place replaced by an empty file.
real=$QM590
QM590=$E2E_STATE/without-libcups
cat >"$QM590" <<WRAPPER
#!/bin/sh
exec $(printf '%q ' "${namespace[@]}") sh -c 'mount --bind /dev/null "\$0" && exec "\$@"' $(printf '%q' "$library") $(printf '%q' "$real") "\$@"
WRAPPER
chmod +x "$QM590"

e2e_start --com1 none --com2 none
e2e_wait_for "Alt= Menu"
e2e_keys F5
e2e_wait_for "Printer fault"
e2e_keys Enter
e2e_wait_gone "Printer fault"
# The rest of the program is there: the channel editor opens and closes.
e2e_keys F8
e2e_wait_for " CHANNEL DATA "
e2e_keys Escape
e2e_wait_gone " CHANNEL DATA "
e2e_exit
grep -q "^qm590: the last Print failed: .*libcups.so.2.*libcups2" "$E2E_STATE/stderr" ||
  e2e_fail "no reason for the fault on standard error: $(cat "$E2E_STATE/stderr")"
e2e_pass
