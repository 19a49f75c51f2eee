#pragma once
// Bash completion for qm590, made from the command table at build time and
// installed as share/bash-completion/completions/qm590: the commands, each
// command's options, and for each place a value goes what fits there (data
// files, CSV files, serial devices from qm590 ports, entry numbers from
// qm590 journal).

#include <string>

namespace qm590 {

// The whole script, for bash's completion loader.
std::string bash_completion_script();

}  // namespace qm590
