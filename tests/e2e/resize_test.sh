# A pane smaller than 80x25 shows a request to enlarge it; once it is large
# enough the screen is drawn, at the top left of a larger pane.
source "${QM590_E2E_LIB:?the shared helpers, tests/e2e/lib.sh}"

e2e_start -x 60 -y 20 --com1 none --com2 none
e2e_wait_for "Please enlarge this terminal"
e2e_wait_for "to 80 x 25 characters."
e2e_screen | grep -qF "QM590" && e2e_fail "the screen was drawn into a pane too small for it"

e2e_resize 80 25
e2e_wait_for "** QM590"
e2e_wait_gone "Please enlarge"
e2e_expect_colours 2 1 80 15 0

e2e_resize 100 30
e2e_wait_row 1 " File   Data   Transfer   SetUp        Alt= Menu   ** QM590  V.1.1 **"
e2e_expect_colours 25 1 80 15 0
e2e_expect_colours 26 1 100 7 0   # beyond the screen the pane stays blank
e2e_expect_colours 1 81 100 7 0

e2e_resize 70 25
e2e_wait_for "Please enlarge this terminal"
e2e_resize 80 25
e2e_wait_for "** QM590"

e2e_exit
e2e_pass
