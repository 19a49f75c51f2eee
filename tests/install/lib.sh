# Shared helpers of the install tests. Each test sources this file
# ($QM590_INSTALL_LIB) and works in a directory of its own ($INSTALL_TMP),
# removed when it ends. Nothing is installed outside it.
set -euo pipefail

: "${QM590:?QM590 must name the built program}"
: "${QM590_SOURCE_DIR:?QM590_SOURCE_DIR must name the source tree}"

INSTALL_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
INSTALL_TMP=$(mktemp -d "${TMPDIR:-/tmp}/qm590-install-XXXXXX")
trap 'rm -rf "$INSTALL_TMP"' EXIT

install_fail() {
  echo "FAIL [$INSTALL_NAME]: $*" >&2
  exit 1
}

# Ends the test as skipped (CTest reads exit status 77 as a skip); the reason
# is what ./test.sh lists at its end.
install_skip() {
  echo "SKIP [$INSTALL_NAME]: $*" >&2
  exit 77
}

install_pass() {
  echo "PASS [$INSTALL_NAME]" >&2
  exit 0
}

# install_need TOOL...: fails unless every tool is on PATH.
install_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || install_fail "$tool is missing (scripts/setup installs it)"
  done
}

# The version line that --version must print: the project version, then the
# git description in brackets when the program was built from a checkout.
install_expect_version() {
  local what=$1 out=$2
  local want="qm590 ${QM590_VERSION:?QM590_VERSION must be the project version}"
  [ "$(wc -l <<<"$out")" -eq 1 ] || install_fail "$what --version printed more than one line: $out"
  if git -C "$QM590_SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1; then
    [[ $out =~ ^"$want"\ \(.+\)$ ]] || install_fail "$what --version printed '$out', not '$want (git description)'"
  else
    [ "$out" = "$want" ] || install_fail "$what --version printed '$out', not '$want'"
  fi
}
