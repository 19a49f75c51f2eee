# cmake --install puts the two programs, their manual pages and the bash
# completion under the prefix, and the installed program works from any
# directory: it needs nothing of the build tree and reads its data where it
# is started.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"
: "${QM590_BUILD_DIR:?QM590_BUILD_DIR must name the build tree}"
: "${QM590_TEST_DATA:?QM590_TEST_DATA must name tests/data}"
install_need readelf

prefix=$INSTALL_TMP/prefix
log=$(cmake --install "$QM590_BUILD_DIR" --prefix "$prefix" 2>&1) || install_fail "cmake --install failed: $log"

for program in qm590 qm590-sim; do
  [ -x "$prefix/bin/$program" ] || install_fail "$prefix/bin/$program is missing or not executable"
  # A run path into the build tree would tie the program to it.
  runpath=$(readelf -d "$prefix/bin/$program" | grep -E 'R(UN)?PATH' || true)
  [ -z "$runpath" ] || install_fail "$program keeps a run path: $runpath"
done
for page in qm590.1 qm590-sim.1; do
  cmp -s "$QM590_SOURCE_DIR/docs/man/$page" "$prefix/share/man/man1/$page" ||
    install_fail "$prefix/share/man/man1/$page is missing or differs from docs/man/$page"
done
cmp -s "$QM590_BUILD_DIR/completion/qm590" "$prefix/share/bash-completion/completions/qm590" ||
  install_fail "$prefix/share/bash-completion/completions/qm590 is missing or differs from the build's"
unexpected=$(cd "$prefix" && find . -type f ! -path ./bin/qm590 ! -path ./bin/qm590-sim \
  ! -path ./share/man/man1/qm590.1 ! -path ./share/man/man1/qm590-sim.1 \
  ! -path ./share/bash-completion/completions/qm590)
[ -z "$unexpected" ] || install_fail "cmake --install also installs: $unexpected"

# From a data directory that is neither the source nor the build tree.
work=$INSTALL_TMP/work
mkdir "$work"
cp "$QM590_TEST_DATA/emergency-ch5.dat" "$work/FLEET.DAT"
cd "$work"

out=$("$prefix/bin/qm590" --version 2>"$INSTALL_TMP/stderr") || install_fail "--version ended with status $?"
[ ! -s "$INSTALL_TMP/stderr" ] || install_fail "--version wrote to stderr: $(cat "$INSTALL_TMP/stderr")"
install_expect_version installed "$out"
install_expect_version built "$("$QM590" --version)"

"$prefix/bin/qm590" sheet FLEET.DAT -o sheet.txt || install_fail "installed qm590 sheet ended with status $?"
"$QM590" sheet FLEET.DAT -o built.txt || install_fail "built qm590 sheet ended with status $?"
grep -q 'QM590' sheet.txt || install_fail "the installed program wrote no data sheet: $(head -c 300 sheet.txt)"
cmp -s sheet.txt built.txt || install_fail "the installed program's sheet differs from the built program's"

out=$("$prefix/bin/qm590-sim" --help) || install_fail "installed qm590-sim --help ended with status $?"
grep -q '^usage: qm590-sim' <<<"$out" || install_fail "installed qm590-sim --help printed: $out"

install_pass
