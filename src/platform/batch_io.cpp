#include "platform/batch_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iterator>

#include "platform/dos_files.h"

namespace qm590::platform {
namespace {

// Set by a signal handler or the calling thread, read by every sending
// port's thread: a lock-free atomic serves them all.
std::atomic<int> stop_request{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The last stop signal caught, kept apart from the first request: a signal
// after the operator's Esc must still end the program.
std::atomic<int> stop_signal_seen{0};

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
// Every signal whose default ends the program and that a person or a script
// sends on purpose: each only asks for a stop while a transfer runs, so the
// radio gets whole blocks and the journal its entry.
constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
struct sigaction stop_signals_before[std::size(stop_signals)];
bool stop_signal_handled[std::size(stop_signals)];  // not left ignored
int stop_signals_depth = 0;

// /dev/null while a prompt reads standard input, else -1.
std::atomic<int> prompt_null{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: dup2. At a prompt the read under way returns
// (no SA_RESTART then), and one about to begin finds the end of the input.
extern "C" void on_stop_signal(int signal_number) {
  request_stop(signal_number);
  stop_signal_seen = signal_number;
  if (const int null_input = prompt_null.load(); null_input >= 0) ::dup2(null_input, STDIN_FILENO);
}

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

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : ending_signals) sigaddset(&set, signal_number);
  return set;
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
  }
}

void ignore_broken_pipes() { set_action(SIGPIPE, SIG_IGN, 0); }

void hold_ending_signals() {
  const sigset_t held = ending_set();
  ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void release_ending_signals() {
  const sigset_t held = ending_set();
  ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

void request_stop(int cause) {
  int none = 0;
  stop_request.compare_exchange_strong(none, cause);
}

int stop_cause() { return stop_request.load(); }

void clear_stop() {
  stop_request = 0;
  stop_signal_seen = 0;
}

int stop_signal() { return stop_signal_seen.load(); }

bool stop_signals_caught() { return stop_signals_depth > 0; }

const char* stop_cause_name(int cause) {
  switch (cause) {
    case 0:
      return "";
    case stop_by_esc:
      return "Esc";
    case stop_by_ctrl_x:
      return "Ctrl-X";
    case SIGINT:
      return "Ctrl-C";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGUSR1:
      return "SIGUSR1";
    case SIGUSR2:
      return "SIGUSR2";
    case SIGALRM:
      return "SIGALRM";
  }
  return "a signal";
}

void catch_stop_signals() {
  if (stop_signals_depth++ > 0) return;
  clear_stop();
  for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
    ::sigaction(stop_signals[i], nullptr, &stop_signals_before[i]);
    // nohup's SIGHUP stays ignored: that user asked for the transfer to go on.
    stop_signal_handled[i] = (stop_signals_before[i].sa_flags & SA_SIGINFO) ||
                             stop_signals_before[i].sa_handler != SIG_IGN;
    // The sends and pauses go on; the request is looked at after the block.
    if (stop_signal_handled[i]) set_action(stop_signals[i], on_stop_signal, SA_RESTART);
  }
}

void release_stop_signals() {
  if (stop_signals_depth == 0 || --stop_signals_depth > 0) return;
  for (std::size_t i = 0; i < std::size(stop_signals); ++i)
    ::sigaction(stop_signals[i], &stop_signals_before[i], nullptr);
  clear_stop();  // a request outlives no transfer: the next prompt is answered
}

void begin_stoppable_prompt() {
  if (stop_signals_depth == 0 || prompt_null.load() >= 0) return;
  prompt_null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  for (std::size_t i = 0; i < std::size(stop_signals); ++i)
    if (stop_signal_handled[i]) set_action(stop_signals[i], on_stop_signal, 0);
}

void end_stoppable_prompt() {
  const int null_input = prompt_null.exchange(-1);
  if (null_input < 0) return;
  if (stop_signals_depth > 0)
    for (std::size_t i = 0; i < std::size(stop_signals); ++i)
      if (stop_signal_handled[i]) set_action(stop_signals[i], on_stop_signal, SA_RESTART);
  ::close(null_input);
}

}  // namespace qm590::platform
