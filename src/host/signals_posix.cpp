#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

#include "host/signals.h"

namespace vodiv {

namespace {

// Every signal whose default ends the process and that comes from outside
// it, so that none of them leaves a new file behind; SIGPIPE comes when the
// console is a pipe whose reader has gone. The faults a program makes
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are
// left to end it at once.
constexpr int kInterruptingSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGUSR1,
    SIGUSR2,   SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The real-time signals, also ending the process by default, are numbered
// at run time.
constexpr size_t kMostRealTime = 64;
constexpr size_t kMostCaught = std::size(kInterruptingSignals) + kMostRealTime;

size_t interrupting_signals(int (&numbers)[kMostCaught]) {
  size_t count = 0;
  for (const int number : kInterruptingSignals) {
    numbers[count++] = number;
  }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int number = SIGRTMIN; number <= SIGRTMAX && count < kMostCaught; ++number) {
    numbers[count++] = number;
  }
#endif
  return count;
}

// The first interrupting signal caught while an Interruptions object lives,
// 0 while one lives and none has come, kNotListening while none lives. A
// signal handler can tell the rest of the program something only through an
// object of static storage; this is the tool's one such object.
constexpr std::sig_atomic_t kNotListening = -1;
volatile std::sig_atomic_t caught_signal = kNotListening;

void record_signal(int number) {
  // Left in place of the default once no Interruptions lives, the handler
  // does what the default does.
  if (caught_signal == kNotListening) {
    end_by_signal(number);
  }
  if (caught_signal == 0) {
    caught_signal = number;
  }
}

// What a process is given at its start; the handler above stands for it.
bool is_default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 &&
         (action.sa_handler == SIG_DFL || action.sa_handler == record_signal);
}

}  // namespace

bool interrupted() {
  return caught_signal > 0;
}

// Only what was replaced is kept, so nothing here needs clearing first.
struct Interruptions::Previous {
  size_t count = 0;
  int numbers[kMostCaught];
  struct sigaction actions[kMostCaught];
  // A write past the file size limit fails instead of ending the process,
  // so that the new file is removed and the failure told.
  struct sigaction size_limit;
  bool size_limit_replaced = false;
};

Interruptions::Interruptions() : previous_(std::make_unique_for_overwrite<Previous>()) {
  caught_signal = 0;
  struct sigaction action = {};
  action.sa_handler = record_signal;
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a write that waits on a slow device ends at the signal.
  action.sa_flags = 0;
  int numbers[kMostCaught];
  const size_t count = interrupting_signals(numbers);
  // Each handler is swapped in by one call. Held back meanwhile, a signal
  // that was ignored and comes before it is ignored again is dropped as
  // the ignoring is put back, as it would have been.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (size_t i = 0; i < count; ++i) {
    sigaddset(&held, numbers[i]);
  }
  const bool holding = sigprocmask(SIG_BLOCK, &held, &before) == 0;
  Previous& previous = *previous_;
  for (size_t i = 0; i < count; ++i) {
    struct sigaction& old = previous.actions[previous.count];
    if (sigaction(numbers[i], &action, &old) != 0) {
      continue;
    }
    if (old.sa_handler == SIG_IGN) {
      sigaction(numbers[i], &old, nullptr);
      continue;
    }
    previous.numbers[previous.count++] = numbers[i];
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  previous.size_limit_replaced = sigaction(SIGXFSZ, &ignore, &previous.size_limit) == 0;
  if (holding) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
}

// A handler that was there before is put back; the default is not, since
// the handler does as it would from now on, and putting it back would cost
// a small run more than its conversion.
Interruptions::~Interruptions() {
  const Previous& previous = *previous_;
  for (size_t i = 0; i < previous.count; ++i) {
    if (!is_default(previous.actions[i])) {
      sigaction(previous.numbers[i], &previous.actions[i], nullptr);
    }
  }
  if (previous.size_limit_replaced) {
    sigaction(SIGXFSZ, &previous.size_limit, nullptr);
  }
  caught_signal = kNotListening;
}

int Interruptions::caught() const {
  return caught_signal > 0 ? caught_signal : 0;
}

void ignore_broken_pipe() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

void end_by_signal(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace vodiv
