#include "platform/batch_io.h"

#include <signal.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace qm590::platform {
namespace {

volatile sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) { interrupted = 1; }

void set_interrupt_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the sends and pauses go on; the flag is looked at after the block
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void discard_typed_stdin() {
  if (::isatty(STDIN_FILENO) != 1) return;
  ::tcflush(STDIN_FILENO, TCIFLUSH);  // what the kernel holds
  ::__fpurge(stdin);                  // what standard input has read ahead
}

void catch_interrupt() {
  interrupted = 0;
  set_interrupt_action(on_interrupt);
}

void release_interrupt() { set_interrupt_action(SIG_DFL); }

bool interrupt_requested() { return interrupted != 0; }

}  // namespace qm590::platform
