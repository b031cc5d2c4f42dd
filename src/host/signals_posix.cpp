#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

#include "host/signals.h"

namespace vodiv {

namespace {

// SIGPIPE comes when the console is a pipe whose reader has gone.
constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The first interrupting signal caught while an Interruptions object lives,
// else 0. A signal handler can tell the rest of the program something only
// through an object of static storage; this is the tool's one such object.
volatile std::sig_atomic_t caught_signal = 0;

void record_signal(int number) {
  if (caught_signal == 0) {
    caught_signal = number;
  }
}

}  // namespace

bool interrupted() {
  return caught_signal != 0;
}

struct Interruptions::Previous {
  struct sigaction actions[std::size(kInterruptingSignals)];
  bool replaced[std::size(kInterruptingSignals)] = {};
};

Interruptions::Interruptions() : previous_(std::make_unique<Previous>()) {
  caught_signal = 0;
  struct sigaction action = {};
  action.sa_handler = record_signal;
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a write that waits on a slow device ends at the signal.
  action.sa_flags = 0;
  for (size_t i = 0; i < std::size(kInterruptingSignals); ++i) {
    struct sigaction& previous = previous_->actions[i];
    if (sigaction(kInterruptingSignals[i], nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    previous_->replaced[i] = sigaction(kInterruptingSignals[i], &action, nullptr) == 0;
  }
}

Interruptions::~Interruptions() {
  for (size_t i = 0; i < std::size(kInterruptingSignals); ++i) {
    if (previous_->replaced[i]) {
      sigaction(kInterruptingSignals[i], &previous_->actions[i], nullptr);
    }
  }
  caught_signal = 0;
}

int Interruptions::caught() const {
  return caught_signal;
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
