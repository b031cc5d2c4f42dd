#pragma once

#include <cstddef>
#include <memory>

namespace vodiv {

// A thread whose stack size is chosen: the conversion's threads need little,
// and a dozen of them at the system's default would spend most of a limited
// address space on stacks.
class HostThread {
 public:
  using Routine = void (*)(void* argument);

  HostThread();
  ~HostThread();  // joins a thread still running
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  // False, with nothing started, when the system cannot start a thread.
  bool start(Routine routine, void* argument, size_t stack_size);
  void join();

  struct Handle;  // the system's, with the routine it runs

 private:
  std::unique_ptr<Handle> handle_;
};

}  // namespace vodiv
