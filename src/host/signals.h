#pragma once

#include <memory>

namespace vodiv {

// While one lives, the signals sent from outside that would end the
// process (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGALRM and
// the like; Ctrl-C and Ctrl-Break on Windows) no longer end it, and
// SIGXFSZ is ignored, so a write past the file size limit fails: the first
// of them is recorded, and
// from then on the files of this layer fail every read and write and the
// console stays silent, so a conversion stops at its next block without a
// misleading report. A signal ignored when the tool started stays ignored.
// Once it is gone, each signal does what it did before: a handler of the
// program's own is put back, and where the default was, the process ends
// by the signal as it would have. Only one may live at a time.
class Interruptions {
 public:
  Interruptions();
  ~Interruptions();
  Interruptions(const Interruptions&) = delete;
  Interruptions& operator=(const Interruptions&) = delete;

  // The signal recorded, or 0.
  int caught() const;

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

// A write to a pipe whose reader has gone away fails (EPIPE) rather than
// ending the process by SIGPIPE, so the tool can say so; nothing elsewhere.
void ignore_broken_pipe();

// Ends the process as the signal would have ended it had it not been caught.
[[noreturn]] void end_by_signal(int signal);

// True once the living Interruptions has recorded a signal; what the files
// and the console of this layer ask before each read and write.
bool interrupted();

}  // namespace vodiv
