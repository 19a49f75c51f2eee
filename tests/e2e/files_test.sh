#!/usr/bin/env bash
# Save, Load and Delete through the real program: F2 and a typed name, F4 and
# a file picked from the list, File Delete with its question.
source "$QM590_E2E_LIB"

data=${QM590_TEST_DATA:?}

# Presses Down until the list's highlighted entry is NAME, then Enter. The
# list holds the data files in name order, the names in capitals.
pick() {
  local name=$1 index
  index=$(cd "$E2E_DIR" && python3 -c '
import os, sys
names = sorted(n.upper() for n in os.listdir(".") if n.lower().endswith(".dat") and not n.startswith(".")
               and os.path.isfile(n))
print(names.index(sys.argv[1]))' "$name")
  for ((i = 0; i < index; i++)); do e2e_keys Down; done
  e2e_keys Enter
}

e2e_start --com1 none --com2 none
e2e_wait_for "Alt= Menu"

# Save straight after start-up: the defaults file, byte for byte.
e2e_keys F2
e2e_wait_for "SAVE DATA UNDER FILE NAME"
e2e_type "radio"
e2e_keys Enter
e2e_wait_gone "SAVE DATA UND"  # the saving box covers the rest of the title
[ -f "$E2E_DIR/RADIO.DAT" ] || e2e_fail "Save wrote no RADIO.DAT"
cmp -s "$E2E_DIR/RADIO.DAT" "$data/defaults.dat" || e2e_fail "RADIO.DAT is not the defaults file"

# A file made elsewhere, in mixed case: Load picks it, and a second save
# gives back its bytes.
cp "$data/emergency-ch5.dat" "$E2E_DIR/Field.dat"
e2e_keys F4
e2e_wait_for "FIELD.DAT"
e2e_wait_for "RADIO.DAT"
pick FIELD.DAT
e2e_wait_gone "FIELD.DAT"
e2e_keys F2
e2e_wait_for "SAVE DATA UNDER FILE NAME"
e2e_type "copy"
e2e_keys Enter
e2e_wait_gone "SAVE DATA UND"  # the saving box covers the rest of the title
cmp -s "$E2E_DIR/COPY.DAT" "$data/emergency-ch5.dat" || e2e_fail "the loaded file did not save back unchanged"

# Saving over it asks first; Abandon returns to the dialog and Esc closes it.
e2e_keys F2
e2e_wait_for "SAVE DATA UNDER FILE NAME"
e2e_type "radio"
e2e_keys Enter
e2e_wait_for "File RADIO.DAT already exists."
e2e_keys Enter
e2e_wait_gone "already exists"
e2e_keys Escape
e2e_wait_gone "SAVE DATA UND"  # the saving box covers the rest of the title
cmp -s "$E2E_DIR/RADIO.DAT" "$data/defaults.dat" || e2e_fail "Abandon changed RADIO.DAT"

# A pipe of the name is told at once instead of waited on, and the dialog
# takes another name.
mkfifo "$E2E_DIR/PIPE.DAT"
e2e_keys F2
e2e_wait_for "SAVE DATA UNDER FILE NAME"
e2e_type "pipe"
e2e_keys Enter
e2e_wait_for "File PIPE.DAT cannot be written."
e2e_keys Enter
e2e_wait_gone "cannot be written"
e2e_keys Escape
e2e_wait_gone "SAVE DATA UND"
[ -p "$E2E_DIR/PIPE.DAT" ] || e2e_fail "Save replaced the pipe PIPE.DAT"
rm "$E2E_DIR/PIPE.DAT"

# Delete: Cancel keeps the file, OK deletes it.
for answer in cancel ok; do
  e2e_keys M-f
  e2e_wait_for "Delete"
  e2e_keys d
  e2e_wait_for "COPY.DAT"
  pick COPY.DAT
  e2e_wait_for "Do you really want to delete COPY.DAT ?"
  if [ $answer = cancel ]; then e2e_keys Tab Enter; else e2e_keys Enter; fi
  e2e_wait_gone "Do you really want to delete"
done
[ ! -e "$E2E_DIR/COPY.DAT" ] || e2e_fail "Delete left COPY.DAT"
[ -e "$E2E_DIR/Field.dat" ] && [ -e "$E2E_DIR/RADIO.DAT" ] || e2e_fail "Delete took another file"

e2e_keys C-x
e2e_wait_for "Do you really want to go back to DOS ?"
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "the program did not end cleanly"
e2e_expect_restored
e2e_pass
