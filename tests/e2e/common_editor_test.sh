#!/usr/bin/env bash
# The common data editor in the real program: F9 opens it; switching the
# battery saver on goes straight into BATTERY SAVE, where two times are
# stepped; OK there and OK in COMMON DATA store them, as the data file that
# Save writes shows, and so does the editor opened again.
source "${QM590_E2E_LIB:?}"

e2e_start --com1 none --com2 none
e2e_wait_for "Data"

e2e_keys F9
e2e_wait_for "COMMON DATA"
# Screen row 8 is the battery saver's row, 9 the time-out timer's.
e2e_row 8 | grep -qF "Battery Save Timer  [space] :  OFF" || e2e_fail "the saver is not shown OFF"
e2e_row 8 | grep -qF "EDIT" && e2e_fail "a marker for a saver that is off"

e2e_keys Space
e2e_wait_for "BATTERY SAVE"
e2e_wait_for "ON Time        [+/-] :  800"
e2e_keys +
e2e_wait_for "ON Time        [+/-] :  850"
e2e_keys Down
e2e_type -                         # 200 wraps to 2000
e2e_wait_for "OFF Time       [+/-] :  2000"
e2e_keys Enter
e2e_wait_gone "BATTERY SAVE"
e2e_row 8 | grep -qF "Battery Save Timer  [space] :  ON     EDIT" || e2e_fail "the saver is not ON with its marker"
e2e_keys Enter
e2e_wait_gone "COMMON DATA"

e2e_save CD
# Lines 4 to 8: the saver ON, its ON, OFF and RESUME times, the time-out timer OFF.
saved=$(sed -n '4,8p' "$E2E_DIR/CD.DAT" | tr -d '\r' | tr '\n' '|')
[ "$saved" = " 2 | 850 | 2000 | 6 | 1 |" ] || e2e_fail "the data file holds '$saved'"

# Opened again, the switch is on and Right shows the stored times.
e2e_keys F9
e2e_wait_for "COMMON DATA"
e2e_row 8 | grep -qF ":  ON     EDIT" || e2e_fail "the saver is not ON when opened again"
e2e_keys Right
e2e_wait_for "BATTERY SAVE"
e2e_wait_for "ON Time        [+/-] :  850"
e2e_wait_for "OFF Time       [+/-] :  2000"
e2e_keys Escape
e2e_wait_gone "BATTERY SAVE"
e2e_keys Escape
e2e_wait_gone "COMMON DATA"

e2e_exit
e2e_pass
