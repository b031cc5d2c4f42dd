/*
 * Runs one routine at a time on a pthread. The routine and its argument stay in a Handle that the
 * new thread reads through a raw pointer, so a new start and the destructor both join the earlier
 * thread before the Handle is changed or freed.
 */
#include <pthread.h>

#include "host/threads.h"

namespace vodiv {

struct HostThread::Handle {
  Routine routine = nullptr;
  void* argument = nullptr;
  pthread_t thread{};
  // pthread_t has no portable null value, so this flag tells whether there is a thread to join.
  bool running = false;
};

namespace {

extern "C" void* run_thread(void* handle) {
  auto& started = *static_cast<HostThread::Handle*>(handle);
  started.routine(started.argument);
  return nullptr;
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
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return false;
  }
  // A size the system refuses leaves its default.
  static_cast<void>(pthread_attr_setstacksize(&attributes, stack_size));
  handle_->running = pthread_create(&handle_->thread, &attributes, run_thread, handle_.get()) == 0;
  pthread_attr_destroy(&attributes);
  return handle_->running;
}

void HostThread::join() {
  if (handle_->running) {
    pthread_join(handle_->thread, nullptr);
    // Cleared so that a later call, such as the destructor's, does not join the same thread twice,
    // which is undefined.
    handle_->running = false;
  }
}

}  // namespace vodiv
