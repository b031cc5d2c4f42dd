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
    if (Chunk* next = workshop.ring.to_write()) {
      return next;
    }
    if (workshop.progress.text_ended && workshop.ring.all_read_written()) {
      return nullptr;
    }
    workshop.writer_waits = true;
    workshop.next_converted.wait(lock);
    workshop.writer_waits = false;
  }
}

// Where the chunks written so far have left the conversion.
struct WrittenSoFar {
  CarriedState state;
  uint64_t line = 0;  // the number of the last line written
  bool warned = false;
};

// Writes one chunk, converted again first if it started from a state, or at
// a line number, other than the one the chunk before it ended with; unlocked.
// Returns what stops the conversion here, or OK.
ResultCode write_chunk(const OrderedWriter& writer, Chunk& chunk, WrittenSoFar& so_far) {
  Workshop& workshop = writer.workshop;
  if (!(chunk.entry == so_far.state) || chunk.first_line != so_far.line) {
    chunk.entry = so_far.state;
    chunk.first_line = so_far.line;
    convert_chunk(workshop, chunk);
    if (workshop.probe != nullptr) {
      workshop.probe->reconverted(chunk.sequence);
    }
  }
  if (!chunk.reports.text.empty() && writer.console.sink != nullptr) {
    writer.console.sink->write(chunk.reports.text);
  }
  so_far.state = chunk.exit;
  so_far.line = chunk.last_line;
  so_far.warned = so_far.warned || chunk.warned;
  if (!chunk.output.empty() && !writer.intermediate.sink->write(chunk.output.view())) {
    writer.intermediate.failed = true;
    report_plain(writer.console, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }
  return is_failure(chunk.code) ? chunk.code : ResultCode::OK;
}

// A chunk that a long line made large gives its memory back, so that every
// slot does not come to hold that much.
void release_large_buffers(Chunk& chunk, size_t chunk_size) {
  if (chunk.input.capacity() > 4 * chunk_size) {
    chunk.input = ByteBuffer();
  }
  if (chunk.output.capacity() > 8 * chunk_size) {
    chunk.output = ByteBuffer();
  }
  if (chunk.reports.text.capacity() > chunk_size) {
    chunk.reports.text = std::string();
  }
}

// After the last chunk: the result of the whole text, unless an error
// already set it. Under the lock.
void finish_writing(const OrderedWriter& writer, std::unique_lock<std::mutex>& lock, bool warned) {
  Progress& progress = writer.workshop.progress;
  if (progress.stopped) {
    return;
  }
  if (progress.end_status == ReadStatus::FAILED) {
    lock.unlock();
    report_plain(writer.console, ResultCode::SOURCE_NOT_OPENED);
    lock.lock();
    progress.result = ResultCode::SOURCE_NOT_OPENED;
  } else {
    progress.result = warned ? ResultCode::WARNING : ResultCode::OK;
  }
  stop_all(writer.workshop);
}

void write_all(const OrderedWriter& writer) {
  Workshop& workshop = writer.workshop;
  WrittenSoFar so_far;
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (Chunk* next = wait_for_next(workshop, lock)) {
    lock.unlock();
    const ResultCode stop = write_chunk(writer, *next, so_far);
    const size_t held = next->input.size();
    release_large_buffers(*next, workshop.ring.chunk_size());
    lock.lock();
    workshop.ring.written_one(held);
    if (workshop.reader_waits) {
      workshop.room_free.notify_one();
    }
    if (stop != ResultCode::OK && !workshop.progress.stopped) {
      workshop.progress.result = stop;
      stop_all(workshop);
    }
  }
  finish_writing(writer, lock, so_far.warned);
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
