// Writes the bash completion script on standard output; the build keeps it
// as the file that is installed.

#include <iostream>

#include "cli/completion.h"

int main() {
  std::cout << qm590::bash_completion_script();
  return std::cout.good() ? 0 : 1;
}
