#include "platform/batch_io.h"

#include <signal.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/dos_files.h"

namespace qm590::platform {
namespace {

// Set by the signal handler, read by every sending port's thread: a
// lock-free atomic serves both.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
bool interrupt_ends_cleanly = false;  // SIGINT was taken by end_cleanly_on_signals

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

extern "C" void on_interrupt(int) { interrupted = true; }

// Only async-signal-safe calls: unlink, sigaction, raise.
extern "C" void on_ending_signal(int signal_number) {
  remove_temporary_files();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  ::raise(signal_number);  // delivered with the default action once this returns
}

void set_action(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void discard_typed_stdin() {
  if (::isatty(STDIN_FILENO) != 1) return;
  ::tcflush(STDIN_FILENO, TCIFLUSH);  // what the kernel holds
  ::__fpurge(stdin);                  // what standard input has read ahead
}

void end_cleanly_on_signals() {
  for (int signal_number : ending_signals) {
    // A signal that is ignored or handled already does not end the program
    // (nohup ignores SIGHUP): it stays as it is.
    struct sigaction found {};
    if (::sigaction(signal_number, nullptr, &found) != 0) continue;
    if ((found.sa_flags & SA_SIGINFO) || found.sa_handler != SIG_DFL) continue;
    set_action(signal_number, on_ending_signal, 0);
    if (signal_number == SIGINT) interrupt_ends_cleanly = true;
  }
}

void catch_interrupt() {
  interrupted = false;
  // The sends and pauses go on; the flag is looked at after the block.
  set_action(SIGINT, on_interrupt, SA_RESTART);
}

void release_interrupt() { set_action(SIGINT, interrupt_ends_cleanly ? on_ending_signal : SIG_DFL, 0); }

bool interrupt_requested() { return interrupted; }

}  // namespace qm590::platform
