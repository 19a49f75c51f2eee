# The manual pages render without a warning, and each says what the program's
# --help says: every usage line, option and command of --help is in its page.
source "${QM590_INSTALL_LIB:?the shared helpers, tests/install/lib.sh}"
install_need groff mandoc col
: "${QM590_SIM:?QM590_SIM must name the built simulator}"

# The page as plain text, one line per output line, without overstrike.
render() { mandoc -T ascii -O width=300 "$1" | col -bx; }

# The lines of one section of a rendered page.
section() { sed -n "/^$2\$/,/^[A-Z][A-Z ]*\$/p" <<<"$1" | sed '1d;$d'; }

# The first word of every tagged paragraph (.TP) of a section of the page's
# source: the options or commands that the section describes.
tags() {
  sed -n "/^\.SH $2\$/,/^\.SH /p" "$1" | awk 'tagged { print } { tagged = $1 == ".TP" }' |
    sed -E 's/^\.[A-Z]+ +//; s/\\-/-/g; s/"//g' | awk '{ print $1 }'
}

# Everything of a section on one line, so that a wrapped line still matches.
flat() { section "$1" "$2" | tr '\n' ' ' | tr -s ' ' ' '; }

expect_in() {
  local page=$1 where=$2 text=$3 body=$4
  grep -qF -- " $text " <<<" $body " || install_fail "$page: $where does not hold '$text'"
}

# check_page PAGE PROGRAM: the page against the program's --help.
check_page() {
  local page=$QM590_SOURCE_DIR/docs/man/$1 program=$2 name
  name=$(basename "$program")
  [ -f "$page" ] || install_fail "$page is missing"

  local warnings
  warnings=$(groff -ww -z -man "$page" 2>&1) || install_fail "$1: groff failed: $warnings"
  [ -z "$warnings" ] || install_fail "$1: groff warns: $warnings"
  warnings=$(mandoc -T lint -W warning "$page" 2>&1) || install_fail "$1: mandoc warns: $warnings"
  [ -z "$warnings" ] || install_fail "$1: mandoc warns: $warnings"

  local help text synopsis options commands
  help=$("$program" --help) || install_fail "$name --help ended with status $?"
  text=$(render "$page")
  [[ $(head -1 <<<"$text") == "${name^^}(1)"* ]] || install_fail "$1 is not the page ${name^^}(1)"
  grep -q "^ *$name - " <<<"$(section "$text" NAME)" || install_fail "$1: NAME does not name $name"
  synopsis=$(flat "$text" SYNOPSIS)
  options=$(flat "$text" OPTIONS)
  commands=$(flat "$text" COMMANDS)

  # Usage lines: "usage: NAME ..." and the lines under it that repeat NAME;
  # a line of a command ("qm590 sheet FILE.DAT -o FILE") also heads its entry
  # under COMMANDS.
  local line count=0
  while IFS= read -r line; do
    line=$(tr -s ' ' ' ' <<<"${line#usage: }" | sed 's/^ //')
    expect_in "$1" SYNOPSIS "$line" "$synopsis"
    [[ ${line#"$name "} =~ ^[a-z] ]] && expect_in "$1" COMMANDS "${line#"$name "}" "$commands"
    count=$((count + 1))
  done < <(grep -E "^(usage: |       )$name( |\$)" <<<"$help")
  [ "$count" -gt 0 ] || install_fail "$name --help shows no usage"

  # And no command in the page that --help does not know.
  local command
  while IFS= read -r command; do
    grep -qE "^(usage: |       )$name $command( |\$)" <<<"$help" ||
      install_fail "$1: COMMANDS describes $command, which $name --help does not list"
  done < <(tags "$page" COMMANDS)

  # Options with their argument ("--com1 DEVICE"): the first column of every
  # line of --help that starts with an option.
  local option help_options=()
  while IFS= read -r option; do
    expect_in "$1" OPTIONS "$option" "$options"
    help_options+=("${option%% *}")
  done < <(grep -E '^  +-' <<<"$help" | sed -E 's/^ +//; s/^-[a-zA-Z], //; s/  .*//')
  [ ${#help_options[@]} -gt 0 ] || install_fail "$name --help lists no options"

  # And the other way: no option in the page that --help does not know.
  while IFS= read -r option; do
    printf '%s\n' "${help_options[@]}" | grep -qxF -- "$option" ||
      install_fail "$1: OPTIONS describes $option, which $name --help does not list"
  done < <(tags "$page" OPTIONS)

}

check_page qm590.1 "$QM590"
check_page qm590-sim.1 "$QM590_SIM"
install_pass
