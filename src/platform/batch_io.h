#pragma once
// What the batch commands need of the process beside the serial line: whether
// standard error is a terminal (a progress bar) or a file (plain lines), the
// signals that end a command, and Ctrl-C turned into a request that a
// transfer looks at between blocks.

namespace qm590::platform {

bool stderr_is_terminal();

// Throws away what was typed on standard input and not read yet, when it is
// a terminal; answers piped in by a script are kept.
void discard_typed_stdin();

// From here on, a signal that ends the program (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT) first removes the temporary of a file being replaced, then ends it
// as it would have ended. A signal ignored or handled already stays so.
void end_cleanly_on_signals();

// From catch_interrupt until release_interrupt, Ctrl-C (SIGINT) only sets the
// request; outside, it ends the program as usual.
void catch_interrupt();
void release_interrupt();
bool interrupt_requested();

}  // namespace qm590::platform
