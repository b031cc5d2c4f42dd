#include "convert/ordered_writer.h"

#include <mutex>
#include <new>

#include "diag/diagnostics.h"

namespace vodiv {

namespace {

// The next chunk once it is converted, or null when there is none to come.
Chunk* wait_for_next(Workshop& workshop, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (workshop.progress.stopped) {
      return nullptr;
    }
    if (Chunk* next = workshop.ring.to_place()) {
      return next;
    }
    if (workshop.progress.text_ended && workshop.ring.all_read_placed()) {
      return nullptr;
    }
    workshop.writer_waits = true;
    workshop.next_converted.wait(lock);
    workshop.writer_waits = false;
  }
}

// Chunks placed wait for at most this many more before they are written
// in one call; fewer when no chunk is ready to be placed.
constexpr size_t kMostGathered = 8;

// Where the chunks placed so far have left the conversion.
struct WrittenSoFar {
  CarriedState state;
  uint64_t line = 0;  // the number of the last line placed
  uint64_t bytes = 0;
  bool warned = false;
};

bool source_failed(const Workshop& workshop) {
  return workshop.ends.view != nullptr && workshop.ends.view->failed();
}

// Reports the code, unlocked, and returns it.
ResultCode report_unlocked(const OrderedWriter& writer, std::unique_lock<std::mutex>& lock,
                           ResultCode code) {
  lock.unlock();
  report_plain(writer.console, code);
  lock.lock();
  return code;
}

// A chunk's reports go out once every chunk before it is in the file, so
// that they come in the order the one-thread conversion gives them, a
// failed write included. False when a write failed first.
bool write_reports(const OrderedWriter& writer, Chunk& chunk, std::unique_lock<std::mutex>& lock) {
  if (chunk.reports.text.empty()) {
    return true;
  }
  if (!store_placed(writer.workshop, lock)) {
    return false;
  }
  if (writer.console.sink != nullptr) {
    lock.unlock();
    writer.console.sink->write(chunk.reports.text);
    lock.lock();
  }
  return true;
}

// Places one chunk, converted again first if it started from a state, or
// at a line number, other than the one the chunk before it ended with;
// under the lock, unlocked for the work. Returns what stops the conversion
// here, reported, or OK.
ResultCode place_chunk(const OrderedWriter& writer, Chunk& chunk, WrittenSoFar& so_far,
                       std::unique_lock<std::mutex>& lock) {
  Workshop& workshop = writer.workshop;
  if (!(chunk.entry == so_far.state) || chunk.first_line != so_far.line) {
    lock.unlock();
    chunk.entry = so_far.state;
    chunk.first_line = so_far.line;
    convert_chunk(workshop, chunk);
    if (workshop.probe != nullptr) {
      workshop.probe->reconverted(chunk.sequence);
    }
    lock.lock();
  }
  // What was converted from bytes the source lost is worth nothing.
  if (source_failed(workshop)) {
    return report_unlocked(writer, lock, ResultCode::SOURCE_NOT_OPENED);
  }
  if (!write_reports(writer, chunk, lock)) {
    return report_unlocked(writer, lock, ResultCode::OUTPUT_NOT_WRITTEN);
  }
  so_far.state = chunk.exit;
  so_far.line = chunk.last_line;
  so_far.warned = so_far.warned || chunk.warned;
  chunk.place = so_far.bytes;
  so_far.bytes += chunk.output.size();
  workshop.ring.placed_one();
  return is_failure(chunk.code) ? chunk.code : ResultCode::OK;
}

// After the last chunk placed, once every one is in the file: the result of
// the whole text, unless a stop already set it. Under the lock.
void finish_writing(const OrderedWriter& writer, std::unique_lock<std::mutex>& lock,
                    ResultCode stop, bool warned) {
  Workshop& workshop = writer.workshop;
  Progress& progress = workshop.progress;
  if (progress.stopped) {
    return;
  }
  // What is placed is written, after an error too: the file keeps the
  // lines before it. A failed write wins over an error, as it would in
  // order: the file lacks lines that were converted.
  if (stop != ResultCode::SOURCE_NOT_OPENED && stop != ResultCode::OUTPUT_NOT_WRITTEN) {
    store_placed(workshop, lock);
  }
  if (progress.store_failed) {
    writer.intermediate.failed = true;
    if (stop != ResultCode::OUTPUT_NOT_WRITTEN) {
      stop = report_unlocked(writer, lock, ResultCode::OUTPUT_NOT_WRITTEN);
    }
  }
  if (stop != ResultCode::OK) {
    progress.result = stop;
  } else if (progress.end_status == ReadStatus::FAILED || source_failed(workshop)) {
    progress.result = report_unlocked(writer, lock, ResultCode::SOURCE_NOT_OPENED);
  } else {
    progress.result = warned ? ResultCode::WARNING : ResultCode::OK;
  }
  stop_all(workshop);
}

void write_all(const OrderedWriter& writer) {
  Workshop& workshop = writer.workshop;
  WrittenSoFar so_far;
  ResultCode stop = ResultCode::OK;
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (Chunk* next = wait_for_next(workshop, lock)) {
    const bool last = next->ends_text;
    stop = place_chunk(writer, *next, so_far, lock);
    if (stop != ResultCode::OK || last || workshop.progress.stopped) {
      break;
    }
    // The chunks placed go out together once no other is ready to join them.
    if ((workshop.ring.to_place() == nullptr ||
         workshop.ring.placed() - workshop.ring.written() >= kMostGathered) &&
        !store_placed(workshop, lock)) {
      stop = report_unlocked(writer, lock, ResultCode::OUTPUT_NOT_WRITTEN);
      break;
    }
  }
  finish_writing(writer, lock, stop, so_far.warned);
}

}  // namespace

void write_in_order(void* writer) {
  const OrderedWriter& writing = *static_cast<const OrderedWriter*>(writer);
  try {
    write_all(writing);
  } catch (const std::bad_alloc&) {
    stop_for_memory(writing.workshop);
  }
}

}  // namespace vodiv
