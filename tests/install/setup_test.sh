# scripts/setup run by a user who is not root, on a machine without sudo (as a
# minimal Debian is) or where sudo may not be used without a password: one line
# names the missing packages and the command to run as root, and it ends with
# status 1 without trying to install anything.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"
install_need setpriv
[ "$(id -u)" -eq 0 ] || install_skip "not run as root: it needs root to run scripts/setup as another user (setpriv)"

# A PATH of the tools the script needs, with a package database that has
# nothing installed, and no sudo or apt-get of the machine's.
bin=$INSTALL_TMP/bin
mkdir "$bin"
for tool in bash env grep id mktemp cat rm dirname; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\ntouch %s/apt-ran\nexit 1\n' "$INSTALL_TMP" >"$bin/apt-get"
chmod 755 "$bin/dpkg-query" "$bin/apt-get"
chmod 755 "$INSTALL_TMP"
cp "$QM590_SOURCE_DIR/scripts/setup" "$INSTALL_TMP/setup"
chmod 755 "$INSTALL_TMP/setup"

run_as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH="$bin" \
    bash "$INSTALL_TMP/setup" </dev/null 2>"$INSTALL_TMP/stderr" >"$INSTALL_TMP/stdout"
}

# No sudo at all, then a sudo that refuses without a password.
for case in "no sudo" "sudo needs a password"; do
  if [ "$case" = "sudo needs a password" ]; then
    printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$bin/sudo"
    chmod 755 "$bin/sudo"
  fi
  status=0
  run_as_nobody || status=$?
  [ "$status" -eq 1 ] || install_fail "$case: setup ended with status $status: $(cat "$INSTALL_TMP/stderr")"
  [ "$(wc -l <"$INSTALL_TMP/stderr")" -eq 1 ] || install_fail "$case: setup said more than one line: $(cat "$INSTALL_TMP/stderr")"
  grep -q 'cmake' "$INSTALL_TMP/stderr" || install_fail "$case: the line does not name the missing packages: $(cat "$INSTALL_TMP/stderr")"
  grep -q 'as root run: apt-get' "$INSTALL_TMP/stderr" || install_fail "$case: the line does not say what to run as root: $(cat "$INSTALL_TMP/stderr")"
  [ ! -e "$INSTALL_TMP/apt-ran" ] || install_fail "$case: setup ran apt-get"
done
install_pass
