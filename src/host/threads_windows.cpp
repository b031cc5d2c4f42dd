/*
 * Runs one routine at a time on a Win32 thread, whose non-null handle also marks that there is a
 * thread to wait for and close. A new start and the destructor both wait, without a time limit,
 * until the earlier routine has returned.
 */
#include <windows.h>

#include "host/threads.h"

namespace vodiv {

struct HostThread::Handle {
  Routine routine = nullptr;
  void* argument = nullptr;
  HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI run_thread(LPVOID handle) {
  auto& started = *static_cast<HostThread::Handle*>(handle);
  started.routine(started.argument);
  return 0;
}

}  // namespace

HostThread::HostThread() : handle_(std::make_unique<Handle>()) {}

HostThread::~HostThread() {
  join();
}

bool HostThread::start(Routine routine, void* argument, size_t stack_size) {
  join();
  handle_->routine = routine;
  handle_->argument = argument;
  // With this flag stack_size is the address space reserved for the stack; without it, it would be
  // the amount committed at the start.
  handle_->thread = CreateThread(nullptr, stack_size, run_thread, handle_.get(),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  return handle_->thread != nullptr;
}

void HostThread::join() {
  if (handle_->thread != nullptr) {
    WaitForSingleObject(handle_->thread, INFINITE);
    CloseHandle(handle_->thread);
    handle_->thread = nullptr;
  }
}

}  // namespace vodiv
