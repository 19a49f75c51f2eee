# Every option the program accepts is in its manual page. The options are
# taken from the command table, as each command's --help prints it, and from
# the option names the sources of src/cli spell out: an option that a parser
# takes but the table lacks fails too, since --help and the shared parser
# would not know it.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"
install_need mandoc col

page=$QM590_SOURCE_DIR/docs/man/qm590.1
text=$(mandoc -T ascii -O width=300 "$page" | col -bx)
synopsis=$(sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' <<<"$text" | tr '\n' ' ' | tr -s ' ' ' ')

in_page() { grep -qE -- "(^|[^a-z0-9-])$1([^a-z0-9-]|\$)" <<<"$text"; }

help=$("$QM590" --help) || install_fail "qm590 --help ended with status $?"
# The commands, from the usage lines of --help.
mapfile -t names < <(grep -E '^(usage: |       )qm590 [a-z]' <<<"$help" | awk '{ print ($1 == "usage:") ? $3 : $2 }' | sort -u)
[ ${#names[@]} -gt 0 ] || install_fail "qm590 --help lists no command"

# The options of the table: the program's own, then each command's.
declare -A table=()
# An option line is "  --name ..." or "  -x, --name ...": both names count.
while IFS= read -r option; do table[$option]="qm590 --help"; done < <(
  grep -E '^  +-' <<<"$help" | grep -oE -- '(^ +|, )-{1,2}[a-z0-9][a-z0-9-]*' | sed -E 's/^[ ,]+//')
for name in "${names[@]}"; do
  status=0
  out=$("$QM590" "$name" --help) || status=$?
  [ "$status" -eq 0 ] || install_fail "qm590 $name --help ended with status $status"
  [[ $(head -1 <<<"$out") == "usage: qm590 $name "* ]] || install_fail "qm590 $name --help begins with: $(head -1 <<<"$out")"
  # Its usage lines are the manual's SYNOPSIS.
  while IFS= read -r line; do
    line=$(sed -E 's/^(usage: |       )//' <<<"$line" | tr -s ' ' ' ')
    grep -qF -- " $line " <<<" $synopsis " || install_fail "SYNOPSIS of $page lacks '$line' (qm590 $name --help)"
  done < <(grep -E "^(usage: |       )qm590 $name( |\$)" <<<"$out")
  while IFS= read -r option; do table[$option]="qm590 $name --help"; done < <(
    sed -n '/^options:$/,/^$/p' <<<"$out" | grep -E '^  +-' |
      grep -oE -- '(^ +|, )-{1,2}[a-z0-9][a-z0-9-]*' | sed -E 's/^[ ,]+//' | sort -u)
done

for option in "${!table[@]}"; do
  in_page "$option" || install_fail "$page does not name $option (${table[$option]} lists it)"
done

# The option names the command-line code spells out ("--port", "--port=").
while IFS= read -r option; do
  [ -n "${table[$option]:-}" ] || install_fail "src/cli takes $option, which no --help lists (it belongs in the command table)"
done < <(grep -ohE '"--[a-z0-9][a-z0-9-]*' "$QM590_SOURCE_DIR"/src/cli/*.cpp | tr -d '"' | sort -u)

[ ${#table[@]} -gt 0 ] || install_fail "no option was found in the tables"
install_pass
