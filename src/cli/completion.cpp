/*
 * Turns the command table into a bash script. The entries are first gathered by command name into
 * CommandCompletion records, where the placeholders of the usage texts ("FILE.DAT", "DEVICE|none")
 * become names of shell functions or plain words to offer. The script is then put together from
 * fixed shell text with generated case branches between its parts, so the pieces have to be
 * appended in the order of the shell syntax. A new command or option needs no change here unless
 * it brings a placeholder that completer_of does not know.
 */
#include "cli/completion.h"

#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace qm590 {
namespace {

// What completes one placeholder of the usage: a function of the script,
// or a word to offer as it stands ("com1", "none").
std::string completer_of(const std::string& placeholder) {
  // True only when something stands before the tail, so a bare ".DAT" is not taken for a file
  // placeholder.
  auto ends_with = [](const std::string& text, std::string_view tail) {
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  // The order of the tests counts. The dots go first, so that "DEVICE..." is then recognised as
  // DEVICE.
  std::string name = placeholder;
  if (ends_with(name, "...")) name.resize(name.size() - 3);
  if (ends_with(name, ".DAT")) return "_qm590_data_files";
  if (ends_with(name, ".csv")) return "_qm590_csv_files";
  if (name == "DEVICE") return "_qm590_devices";
  if (name == "N") return "_qm590_entries";
  if (name == "IMAGE" || name == "FILE") return "_qm590_files";
  // Digits and punctuation pass; one capital is enough to make the word a placeholder. "com1" is
  // offered as it stands, "FIRST" is not.
  bool lower = !name.empty();
  for (char c : name) lower = lower && !(c >= 'A' && c <= 'Z');
  if (lower) return name;  // a word offered as it stands: com1, none
  return "";               // a number or a code the user types: FIRST, CODE
}

// "com1|com2" or "DEVICE|none": the completers of each alternative.
std::string completers_of(const std::string& word) {
  // "DEVICE|none" gives "_qm590_devices none". An alternative with no completer is left out, blank
  // included.
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = word.find('|', start);
    // For the last alternative `bar` is npos; the length is then far too large and substr stops at
    // the end of the word.
    const std::string one = completer_of(word.substr(start, bar - start));
    if (!one.empty()) out += (out.empty() ? "" : " ") + one;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// Splits at any run of white space, so an empty text gives no words.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Everything one command name takes, over all its usages.
struct CommandCompletion {
  // Sorted and without duplicates: --json comes from one usage of "ports", --set from the other,
  // and -h is kept once however often it is added.
  std::set<std::string> options;
  std::string arguments;                         // completers of its plain arguments
  std::map<std::string, std::string> value_one;  // option -> completers of the word after it
  std::map<std::string, std::string> value_two;  // option -> completers of the second word after it
};

// A value text of two words fills both maps: for --set, "com1|com2 DEVICE|none" puts "com1 com2"
// in value_one and "_qm590_devices none" in value_two. A flag stops after its names are entered.
void add_option(CommandCompletion& c, const CommandOption& o) {
  c.options.insert(o.name);
  if (o.alias != nullptr) c.options.insert(o.alias);
  if (o.value == nullptr) return;
  const std::vector<std::string> values = words_of(o.value);
  // The alias gets the same entries, because the script compares the word as typed.
  for (const char* name : {o.name, o.alias}) {
    if (name == nullptr) continue;
    // Stored even when it is empty, as for FIRST after --ani. The script then has a branch that
    // offers nothing, where without it the plain arguments would be offered in the place of the
    // value.
    if (!values.empty()) c.value_one[name] = completers_of(values[0]);
    if (values.size() > 1) c.value_two[name] = completers_of(values[1]);
  }
}

// The words of the usage before its first option are its plain arguments.
std::string argument_completers(const char* arguments) {
  // The word is a copy because its brackets are stripped. "[DEVICE...]" becomes "DEVICE..." and
  // gives the devices; "[--json" becomes "--json" and ends the search.
  for (std::string word : words_of(arguments)) {
    while (!word.empty() && word.front() == '[') word.erase(0, 1);
    while (!word.empty() && word.back() == ']') word.pop_back();
    if (word.empty() || word.front() == '-') break;
    // The first word speaks for all plain arguments: A.DAT in the usage of diff serves for B.DAT
    // as well.
    return completers_of(word);
  }
  return "";
}

std::string joined(const std::set<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// A `case` of the word before the cursor, each option with what follows it.
std::string value_cases(const std::map<std::string, std::string>& values, const std::string& indent) {
  // One branch reads "--port) _qm590_offer _qm590_devices; return ;;". The return keeps the
  // options and plain arguments from being added after the value's own completions.
  std::string out;
  for (const auto& [option, completers] : values)
    out += indent + option + ") _qm590_offer " + completers + "; return ;;\n";
  return out;
}

// Copied into the script unchanged. The functions read $cur, a local of _qm590, which bash lets
// the functions it calls see. The delimiter sh is needed because the text itself contains a
// parenthesis followed by a quote.
constexpr const char* helpers = R"sh(# The completers each add to COMPREPLY what fits the word being typed, $cur.
_qm590_offer() {
  local one
  for one; do
    case $one in
      _qm590_*) "$one" ;;
      *) [[ $one == "$cur"* ]] && COMPREPLY+=("$one") ;;
    esac
  done
}

# Folders, and files whose names end in one of the suffixes given (any file
# when none is given).
_qm590_matching_files() {
  local IFS=$'\n' suffix
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -d -- "$cur"))
  if [ $# -eq 0 ]; then
    COMPREPLY+=($(compgen -f -- "$cur"))
    return
  fi
  for suffix; do COMPREPLY+=($(compgen -f -X "!*$suffix" -- "$cur")); done
}
_qm590_data_files() { _qm590_matching_files .DAT .dat; }
_qm590_csv_files() { _qm590_matching_files .csv .CSV; }
_qm590_files() { _qm590_matching_files; }

# The serial devices that qm590 ports lists, but for those it never uses.
_qm590_devices() {
  local IFS=$'\n'
  COMPREPLY+=($(compgen -W "$(qm590 ports 2>/dev/null | awk 'NR > 1 && $1 ~ /^\// && !/never used/ { print $1 }')" -- "$cur"))
}

# The numbers of the journal's entries, newest first.
_qm590_entries() {
  local IFS=$'\n'
  COMPREPLY+=($(compgen -W "$(qm590 journal 2>/dev/null | awk '$1 ~ /^[0-9]+$/ { print $1 }')" -- "$cur"))
}
)sh";

}  // namespace

std::string bash_completion_script() {
  std::map<std::string, CommandCompletion> table;
  // The map sorts by name; this list keeps the order of the command table and names a command with
  // two usages once.
  std::vector<std::string> names;
  for (const Command& command : commands()) {
    // This test must come before table[command.name], which creates the entry.
    if (table.find(command.name) == table.end()) names.emplace_back(command.name);
    CommandCompletion& c = table[command.name];
    c.options.insert("--help");
    c.options.insert("-h");
    for (const CommandOption& o : command.options) add_option(c, o);
    // The first usage that has plain arguments decides. For "ports" that is the listing, and the
    // --set usage adds none.
    if (c.arguments.empty()) c.arguments = argument_completers(command.arguments);
  }
  CommandCompletion program;
  for (const CommandOption& o : program_options()) add_option(program, o);
  // Before a command is typed, the command names themselves are the plain arguments, offered as
  // words.
  for (const std::string& n : names) program.arguments += (program.arguments.empty() ? "" : " ") + n;
  std::string valued;  // the program's options that take a value, as a case pattern
  // Gives "--com1|--com2", the form a shell case takes for either word.
  for (const auto& entry : program.value_one) valued += (valued.empty() ? "" : "|") + entry.first;

  std::string s =
      "# bash completion for qm590                                -*- shell-script -*-\n"
      "# Made by the build from the program's command table.\n\n";
  s += helpers;
  s += R"sh(
_qm590() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev= before= i command=
  COMPREPLY=()
  # bash makes three words of --option=value: the option, "=" and the value.
  local at=$((COMP_CWORD - 1))
  if [ "$cur" = = ]; then
    cur=
  elif [ "${COMP_WORDS[at]}" = = ]; then
    at=$((at - 1))
  fi
  prev=${COMP_WORDS[at]}
  [ $at -lt 1 ] || before=${COMP_WORDS[at - 1]}
  # The command is the first word that is neither an option nor its value.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
)sh";
  // Steps over the value, and over one word more when bash has split off the "=": in --com1 =
  // /dev/x the value is two words on. Without options of this kind the pattern would be empty and
  // the script would not parse, so the branch is left out.
  if (!valued.empty())
    s += "      " + valued + ") i=$((i + 1)); [ \"${COMP_WORDS[i]}\" != = ] || i=$((i + 1)) ;;\n";
  // The general -* branch has to follow the one above, or --com1 would match here and its device
  // would be taken for the command.
  s += R"sh(      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  local options= arguments=
  case $command in
)sh";
  // The word two back is looked at before the last one: after "--set com1" it is --set that says a
  // device comes next. Empty case blocks are left out, and without arguments the shell variable
  // stays empty as declared.
  auto command_case = [&s](const std::string& pattern, const CommandCompletion& c) {
    s += "    " + pattern + ")\n";
    if (!c.value_two.empty())
      s += "      case $before in\n" + value_cases(c.value_two, "        ") + "      esac\n";
    if (!c.value_one.empty()) s += "      case $prev in\n" + value_cases(c.value_one, "        ") + "      esac\n";
    s += "      options='" + joined(c.options) + "'\n";
    if (!c.arguments.empty()) s += "      arguments='" + c.arguments + "'\n";
    s += "      ;;\n";
  };
  // The quoted empty pattern matches while no command word has been found, which is when the
  // program's own options apply.
  command_case("''", program);
  for (const std::string& name : names) command_case(name, table[name]);
  // An unknown command gets no completions. $arguments stands unquoted on purpose, so that bash
  // splits it into separate completers.
  s += R"sh(    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [ -n "$arguments" ]; then
    _qm590_offer $arguments
  fi
} &&
  complete -F _qm590 qm590
)sh";
  return s;
}

}  // namespace qm590
