# NO_COLOR set and not empty draws the main screen in the monochrome set
# whatever display.cfg says, and display.cfg keeps the colour monitor; set
# but empty, it changes nothing.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

for case in "1|15 0|15 7" "|15 1|4 7"; do
  IFS='|' read -r value screen access <<<"$case"
  e2e_tmux kill-server 2>/dev/null || true
  printf -- '-1 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
  E2E_ENV=(NO_COLOR="$value")
  e2e_start --com1 none --com2 none
  e2e_wait_for "** QM590"
  # shellcheck disable=SC2086  # the colours are two words
  e2e_expect_colours 2 1 80 $screen
  # shellcheck disable=SC2086
  e2e_expect_colours 1 2 2 $access   # the access letter F on the bar
  e2e_exit
  [ "$(od -An -tx1 "$E2E_DIR/display.cfg" | tr -s ' \n' ' ')" = " 2d 31 20 0d 0a 20 30 20 0d 0a " ] ||
    e2e_fail "NO_COLOR='$value': display.cfg holds $(od -An -c "$E2E_DIR/display.cfg")"
done
e2e_pass
