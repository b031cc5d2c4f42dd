#include "convert/ordered_writer.h"

#include <mutex>

#include "diag/diagnostics.h"

namespace vodiv {

namespace {

// The next chunk once it is converted, or null when there is none to come.
Chunk* wait_for_next(const OrderedWriter& writer, std::unique_lock<std::mutex>& lock) {
  Chunk* next = nullptr;
  writer.workshop.work_done.wait(lock, [&] {
    if (writer.progress.stopped) {
      return true;
    }
    next = writer.ring.to_write();
    return next != nullptr || (writer.progress.text_ended && writer.ring.all_read_written());
  });
  return writer.progress.stopped ? nullptr : next;
}

// Where the chunks written so far have left the conversion.
struct WrittenSoFar {
  CarriedState state;
  uint64_t line = 0;  // the number of the last line written
};

// Writes one chunk, converted again first if it started from a state, or at
// a line number, other than the one the chunk before it ended with; unlocked.
// Returns what stops the conversion here, or OK.
ResultCode write_chunk(const OrderedWriter& writer, Chunk& chunk, WrittenSoFar& so_far) {
  if (!(chunk.entry == so_far.state) || chunk.first_line != so_far.line) {
    chunk.entry = so_far.state;
    chunk.first_line = so_far.line;
    convert_chunk(chunk, writer.workshop.base_name, writer.workshop.charset);
    if (writer.probe != nullptr) {
      writer.probe->reconverted(writer.ring.written());
    }
  }
  if (!chunk.reports.text.empty() && writer.console.sink != nullptr) {
    writer.console.sink->write(chunk.reports.text);
  }
  so_far.state = chunk.exit;
  so_far.line = chunk.last_line;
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
}

// After the last chunk: the result of the whole text, unless an error
// already set it.
void finish_writing(const OrderedWriter& writer, std::unique_lock<std::mutex>& lock, bool warned) {
  Progress& progress = writer.progress;
  if (!progress.stopped) {
    if (progress.end_status == ReadStatus::FAILED) {
      lock.unlock();
      report_plain(writer.console, ResultCode::SOURCE_NOT_OPENED);
      lock.lock();
      progress.result = ResultCode::SOURCE_NOT_OPENED;
    } else {
      progress.result = warned ? ResultCode::WARNING : ResultCode::OK;
    }
    progress.stopped = true;
  }
  ++writer.workshop.finished_tasks;
  writer.workshop.work_done.notify_all();
}

}  // namespace

void write_in_order(const OrderedWriter& writer) {
  WrittenSoFar so_far;
  bool warned = false;
  std::unique_lock<std::mutex> lock(writer.workshop.mutex);
  while (Chunk* next = wait_for_next(writer, lock)) {
    lock.unlock();
    Chunk& chunk = *next;
    const ResultCode stop = write_chunk(writer, chunk, so_far);
    warned = warned || chunk.warned;
    const size_t held = chunk.size;
    release_large_buffers(chunk, writer.ring.chunk_size());
    lock.lock();
    writer.ring.written_one(held);
    ++writer.workshop.finished_tasks;
    if (stop != ResultCode::OK) {
      writer.progress.stopped = true;
      writer.progress.result = stop;
    }
    writer.workshop.work_done.notify_all();
  }
  finish_writing(writer, lock, warned);
}

}  // namespace vodiv
