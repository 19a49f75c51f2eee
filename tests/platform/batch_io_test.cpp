// The signals around a transfer's record: held while it is kept, delivered
// once it is; a closed pipe is a failed write, not the end of the program.

#include "platform/batch_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qm590::platform {
namespace {

volatile sig_atomic_t delivered = 0;
extern "C" void note_signal(int signal_number) { delivered = signal_number; }

TEST(BatchIo, EndingSignalsWaitWhileHeldAndComeAtTheRelease) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    struct sigaction noting {
    }, before{};
    noting.sa_handler = note_signal;
    sigemptyset(&noting.sa_mask);
    ASSERT_EQ(::sigaction(signal_number, &noting, &before), 0);
    delivered = 0;
    hold_ending_signals();
    ::raise(signal_number);
    EXPECT_EQ(delivered, 0) << signal_number << " came while the record was kept";
    release_ending_signals();
    EXPECT_EQ(delivered, signal_number) << signal_number << " was lost";
    ::sigaction(signal_number, &before, nullptr);
  }
}

TEST(BatchIo, AWriteToAPipeWithoutReaderFails) {
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  ignore_broken_pipes();
  errno = 0;
  EXPECT_EQ(::write(ends[1], "x", 1), -1);  // the program would have ended here
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
  ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace qm590::platform
