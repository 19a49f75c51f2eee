#pragma once
// What the batch commands need of the process beside the serial line: whether
// standard error is a terminal (a progress bar) or a file (plain lines), the
// signals that end a command, and the request to stop a transfer after the
// block in progress, which Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2
// and SIGALRM make while a transfer runs (from the full screen too).

namespace qm590::platform {

bool stderr_is_terminal();

// Throws away what was typed on standard input and not read yet, when it is
// a terminal; answers piped in by a script are kept.
void discard_typed_stdin();

// From here on, a signal that ends the program (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM) first removes the temporary of a file being replaced, then ends it
// as it would have ended. A signal ignored or handled already stays so.
void end_cleanly_on_signals();

// From here on, a write to a pipe or socket whose reader has gone fails
// (EPIPE) instead of ending the program: a transfer's messages may go to a
// reader that has gone, its record must still be kept.
void ignore_broken_pipes();

// Between hold and release the signals of end_cleanly_on_signals wait: what
// ends a transfer (its data file and its journal entry) is done whole first.
// A signal that came meanwhile is delivered at the release.
void hold_ending_signals();
void release_ending_signals();

// Why a transfer is asked to stop: 0 not asked, a signal number (SIGINT for
// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM), or one of the
// operator's keys.
inline constexpr int stop_by_esc = -1;
inline constexpr int stop_by_ctrl_x = -2;
// The first request stands; a signal handler, the calling thread and every
// sending thread may use these at once (a lock-free atomic).
void request_stop(int cause);
int stop_cause();
void clear_stop();
// "Esc", "Ctrl-X", "Ctrl-C", "SIGTERM", "SIGHUP", "SIGQUIT", ... ("" for 0).
const char* stop_cause_name(int cause);

// From catch_stop_signals until release_stop_signals, Ctrl-C (SIGINT),
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM only request a stop (and clear_stop comes first);
// release puts back what the signals did before, and clears the request
// (the outcome has taken it). Nested, the outermost pair counts. A signal that was ignored (nohup) stays ignored.
void catch_stop_signals();
void release_stop_signals();
bool stop_signals_caught();
// The last stop signal caught since the request was cleared, 0 when none:
// a signal that came after the operator's own stop too.
int stop_signal();

// Between begin and end, while the stop signals are caught, a prompt's read
// of standard input returns at a stop signal: the read under way fails
// (EINTR) and, should the signal come just before it, standard input reads
// as /dev/null from then on. The prompt takes either as the stop it is.
void begin_stoppable_prompt();
void end_stoppable_prompt();

}  // namespace qm590::platform
