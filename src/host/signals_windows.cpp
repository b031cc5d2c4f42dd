#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <csignal>

#include "host/signals.h"

namespace vodiv {

namespace {

// What a process ended by Ctrl-C reports.
constexpr UINT kControlCExitCode = 0xC000013A;

// The first Ctrl-C or Ctrl-Break while an Interruptions object lives, as a
// signal number, else 0. The system calls the handler on a thread of its
// own, which can reach the rest of the program only through an object of
// static storage; this is the tool's one such object.
std::atomic<int> caught_signal{0};

BOOL WINAPI record_interruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  int none = 0;
  caught_signal.compare_exchange_strong(none, event == CTRL_C_EVENT ? SIGINT : SIGBREAK);
  return TRUE;
}

}  // namespace

bool interrupted() {
  return caught_signal.load() != 0;
}

struct Interruptions::Previous {};

Interruptions::Interruptions() {
  caught_signal.store(0);
  SetConsoleCtrlHandler(record_interruption, TRUE);
}

Interruptions::~Interruptions() {
  SetConsoleCtrlHandler(record_interruption, FALSE);
  caught_signal.store(0);
}

int Interruptions::caught() const {
  return caught_signal.load();
}

void ignore_broken_pipe() {}

void end_by_signal(int) {
  ExitProcess(kControlCExitCode);
}

}  // namespace vodiv
