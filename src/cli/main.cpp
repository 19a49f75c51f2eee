// The program: a sub-command, --help, --version, or the full-screen tool on
// the terminal it was started in.

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/startup.h"
#include "cli/command_line.h"
#include "platform/batch_io.h"
#include "platform/cups/printer.h"
#include "platform/ncurses/ncurses_terminal.h"
#include "platform/terminal.h"

namespace {

int run_full_screen(const qm590::ProgramOptions& options) {
  qm590::configure_ports(options.com1, options.com2);
  qm590::platform::NcursesTerminal terminal;
  std::string error;
  if (!terminal.start(error)) {
    std::fprintf(stderr, "qm590: %s\n", error.c_str());
    return 1;
  }
  qm590::platform::use_backend(&terminal);
  qm590::platform::CupsPrinter printer;
  qm590::platform::use_printer(&printer);
  qm590::run_program();
  qm590::platform::use_printer(nullptr);
  qm590::platform::use_backend(nullptr);
  terminal.stop();
  if (qm590::ended_by_signal > 0) return 128 + qm590::ended_by_signal;
  // The screen showed "Printer fault"; the reason goes where it stays readable.
  if (!printer.fault_reason().empty()) {
    std::fprintf(stderr, "qm590: the last Print failed: %s\n", printer.fault_reason().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qm590::ProgramOptions options;
  std::string error;
  if (!qm590::parse_command_line(args, options, error)) {
    std::fprintf(stderr, "qm590: %s\n%s", error.c_str(), qm590::usage_text().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(qm590::help_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(qm590::version_text().c_str(), stdout);
    return 0;
  }
  if (options.command) {
    qm590::platform::end_cleanly_on_signals();  // no temporary of an output survives SIGTERM
    return options.command->run(options.command_args);
  }
  return run_full_screen(options);
}
