# ./package.sh builds the Debian package in a build directory of its own: it
# holds the two programs, their manual pages and the bash completion under /usr, its dependencies
# are those of the binaries (ncurses) and the CUPS library that Print loads,
# it recommends the CUPS client,
# lintian finds neither an error nor a warning in it, and the packaged program
# runs. Nothing is installed on the system.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"
install_need dpkg-deb dpkg-shlibdeps dpkg file lintian
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

build=$INSTALL_TMP/build
log=$INSTALL_TMP/package.log
deb=$("$QM590_SOURCE_DIR/package.sh" "$build" 2>"$log") || install_fail "package.sh failed: $(tail -20 "$log")"
arch=$(dpkg --print-architecture)
[ "$deb" = "$build/qm590_${QM590_VERSION}_$arch.deb" ] || install_fail "package.sh made '$deb'"

# Debian's own checks: a copyright file, a changelog, compressed manual pages,
# a real maintainer address, a description that fits.
lint=$(lintian --fail-on error,warning --no-tag-display-limit "$deb" 2>&1) ||
  install_fail "lintian finds fault with the package: $lint"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qm590 ] || install_fail "Package is '$(field Package)'"
[ "$(field Version)" = "$QM590_VERSION" ] || install_fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || install_fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = hamradio ] || install_fail "Section is '$(field Section)'"
[ "$(field Recommends)" = "cups-client" ] || install_fail "Recommends is '$(field Recommends)'"
depends=$(field Depends)
# The names of the depended-on packages, one a line, without versions.
names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ +//; s/ .*//')
grep -qxE 'libncursesw6|libncurses6|libtinfo6' <<<"$names" || install_fail "Depends names no ncurses library: $depends"
# Print loads libcups, which the binaries do not show: the package names it.
grep -qx libcups2 <<<"$names" || install_fail "Depends names no CUPS library: $depends"
grep -qx libc6 <<<"$names" || install_fail "Depends was not computed from the binaries: $depends"

# The files: the programs and the manual pages, gzipped or not; nothing of
# the build (tests, libraries) and nothing outside /usr.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $NF}')
for want in "-rwxr-xr-x ./usr/bin/qm590" "-rwxr-xr-x ./usr/bin/qm590-sim"; do
  grep -qxF -- "$want" <<<"$files" || install_fail "the package does not hold '$want': $files"
done
for page in qm590.1 qm590-sim.1; do
  grep -qxE -- "-rw-r--r-- \./usr/share/man/man1/$page(\.gz)?" <<<"$files" ||
    install_fail "the package does not hold the manual page $page: $files"
done
grep -qxF -- "-rw-r--r-- ./usr/share/bash-completion/completions/qm590" <<<"$files" ||
  install_fail "the package does not hold the bash completion: $files"
for doc in copyright changelog.gz; do
  grep -qxF -- "-rw-r--r-- ./usr/share/doc/qm590/$doc" <<<"$files" || install_fail "the package does not hold $doc: $files"
done
stray=$(awk '{print $2}' <<<"$files" | grep -vE '^\./usr/(bin|share/man|share/doc|share/bash-completion/completions)/' || true)
[ -z "$stray" ] || install_fail "the package holds more: $stray"

root=$INSTALL_TMP/root
dpkg-deb -x "$deb" "$root"
for page in qm590.1 qm590-sim.1; do
  packaged=$root/usr/share/man/man1/$page
  [ -f "$packaged.gz" ] && gzip -dc "$packaged.gz" >"$INSTALL_TMP/$page" && packaged=$INSTALL_TMP/$page
  cmp -s "$QM590_SOURCE_DIR/docs/man/$page" "$packaged" || install_fail "the packaged $page differs from docs/man/$page"
done
for program in qm590 qm590-sim; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || install_fail "$program is not stripped: $(file "$root/usr/bin/$program")"
done
# The changelog's newest entry is this version.
top=$(gzip -dc "$root/usr/share/doc/qm590/changelog.gz" | head -n 1)
[[ $top == "qm590 ($QM590_VERSION) "* ]] || install_fail "the changelog begins '$top', not version $QM590_VERSION"
install_expect_version packaged "$("$root/usr/bin/qm590" --version)"
install_pass
