# NO_COLOR set and not empty starts the main screen in the monochrome set
# whatever display.cfg says, SetUp marks the monochrome monitor that is shown,
# and display.cfg keeps the colour monitor it held; set but empty, it changes
# nothing. Choosing Color Monitor then draws in colour for the rest of the run
# and is what display.cfg gets.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

expect_config() {
  [ "$(od -An -tx1 "$E2E_DIR/display.cfg" | tr -s ' \n' ' ')" = "$2" ] ||
    e2e_fail "$1: display.cfg holds $(od -An -c "$E2E_DIR/display.cfg")"
}

for case in "1|15 0|15 7|Monochrome" "|15 1|4 7|Color"; do
  IFS='|' read -r value screen access marked <<<"$case"
  e2e_tmux kill-server 2>/dev/null || true
  printf -- '-1 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
  E2E_ENV=(NO_COLOR="$value")
  e2e_start --com1 none --com2 none
  e2e_wait_for "** QM590"
  # shellcheck disable=SC2086  # the colours are two words
  e2e_expect_colours 2 1 80 $screen
  # shellcheck disable=SC2086
  e2e_expect_colours 1 2 2 $access   # the access letter F on the bar
  e2e_keys F10 s
  e2e_wait_for "» $marked Monitor"
  e2e_keys Escape Escape
  e2e_wait_gone "$marked Monitor"
  e2e_exit
  expect_config "NO_COLOR='$value'" " 2d 31 20 0d 0a 20 30 20 0d 0a "
done

# The operator's choice wins over the environment.
e2e_tmux kill-server 2>/dev/null || true
printf -- ' 0 \r\n 1 \r\n' >"$E2E_DIR/display.cfg"
E2E_ENV=(NO_COLOR=1)
e2e_start --com1 none --com2 none
e2e_wait_for "** QM590"
e2e_expect_colours 2 1 80 15 0
e2e_keys F10 s
e2e_wait_for "» Monochrome Monitor"
e2e_keys c
e2e_wait_gone "Monochrome Monitor"
e2e_expect_colours 2 1 80 15 1
e2e_expect_colours 1 2 2 4 7
e2e_keys F10 s
e2e_wait_for "» Color Monitor"
e2e_keys Escape Escape
e2e_wait_gone "Color Monitor"
e2e_exit
expect_config "Color Monitor chosen under NO_COLOR" " 2d 31 20 0d 0a 20 30 20 0d 0a "
e2e_pass
