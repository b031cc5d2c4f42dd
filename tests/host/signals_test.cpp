#if !defined(_WIN32)
#include "host/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace vodiv {
namespace {

// Each case runs in a child of its own, since what the handlers leave
// behind lasts for the whole process.

// While one lives, the first signal is recorded and the process goes on; a
// second one lives as the first did; once none lives, the signal ends the
// process as its default would.
TEST(Interruptions, RecordWhileAliveAndEndByTheDefaultOnceGone) {
  for (const int number : {SIGTERM, SIGUSR1, SIGPIPE, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(number);
    EXPECT_EXIT(
        {
          for (int round = 0; round < 2; ++round) {
            Interruptions interruptions;
            raise(number);
            raise(SIGHUP);
            if (interruptions.caught() != number || !interrupted()) {
              _exit(10 + round);
            }
          }
          if (interrupted()) {
            _exit(12);
          }
          raise(number);
          _exit(13);
        },
        ::testing::KilledBySignal(number), "");
  }
}

volatile std::sig_atomic_t handled = 0;

void count_signal(int) {
  handled = handled + 1;
}

// A handler of the program's own comes back, and a signal ignored from the
// start is never caught.
TEST(Interruptions, GiveBackAHandlerAndLeaveAnIgnoredSignalIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGUSR2, count_signal);
        signal(SIGHUP, SIG_IGN);
        {
          Interruptions interruptions;
          raise(SIGHUP);
          if (interruptions.caught() != 0) {
            _exit(10);
          }
          raise(SIGUSR2);
          if (interruptions.caught() != SIGUSR2 || handled != 0) {
            _exit(11);
          }
        }
        raise(SIGUSR2);
        raise(SIGHUP);
        _exit(handled == 1 ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vodiv
#endif
