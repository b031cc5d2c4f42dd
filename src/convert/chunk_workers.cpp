#include "convert/chunk_workers.h"

#include <new>

#include "host/text_file.h"
#include "scanner/chunk_summary.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

// Pages of the source's view are given back in steps of this, so that the
// calls cost next to nothing.
constexpr uint64_t kGiveBackStep = 1 << 20;

// A chunk of the view is text as it lies unless it holds a carriage return
// or a Ctrl-Z: then its text is made in its own buffer.
void make_text(Chunk& chunk) {
  bool cut = false;
  if (text_of_bytes(chunk.text, chunk.input, cut)) {
    chunk.text = chunk.input.view();
    chunk.ends_text = cut;
  }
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

// Lets go of the chunks now in the file, in file order, with the source's
// pages behind them, and wakes whoever waits for that; under the lock.
void finish_stored(Workshop& workshop) {
  ChunkRing& ring = workshop.ring;
  bool finished = false;
  uint64_t source_end = 0;
  while (Chunk* done = ring.to_finish()) {
    source_end = done->source_end;
    const size_t held = done->held;
    release_large_buffers(*done, ring.chunk_size());
    ring.written_one(held);
    finished = true;
  }
  if (!finished) {
    return;
  }
  if (workshop.ends.view != nullptr && source_end >= workshop.given_back + kGiveBackStep) {
    workshop.ends.view->done_before(source_end);
    workshop.given_back = source_end;
  }
  if (workshop.reader_waits) {
    workshop.room_free.notify_one();
  }
  if (workshop.writer_waits) {
    workshop.next_converted.notify_one();
  }
}

// Gives each summarised chunk, in file order, the state the one before it is
// predicted to end with; under the lock. Returns the chunks predicted.
unsigned predict(Workshop& workshop) {
  unsigned count = 0;
  while (Chunk* next = workshop.ring.to_predict()) {
    Chunk& chunk = *next;
    // A string open across the cut is rare, so the light pass guessed
    // there was none; this is the one summary taken under the lock.
    if (chunk.summary.starts_in_string != workshop.predicted_state.in_string) {
      chunk.summary = summarize_chunk(chunk.lines(), workshop.predicted_state.in_string);
    }
    chunk.entry = workshop.predicted_state;
    chunk.first_line = workshop.lines_predicted;
    workshop.lines_predicted += chunk.summary.lines;
    carry_over(chunk.summary, workshop.predicted_state);
    if (workshop.probe != nullptr) {
      workshop.probe->predicted(chunk.sequence, chunk.entry, chunk.first_line);
    }
    workshop.ring.predicted_one();
    ++count;
  }
  return count;
}

// The worker that predicted takes the first chunk itself; idle ones are
// woken for the rest.
void wake_for(Workshop& workshop, unsigned chunks) {
  for (unsigned woken = 0; woken < chunks && woken < workshop.idle_workers; ++woken) {
    workshop.work_ready.notify_one();
  }
}

// Converting comes before summarising, so that the chunks the writer waits
// for go first and a chunk summarised is soon converted by the same worker.
void work_on(Workshop& workshop) {
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (!workshop.progress.stopped) {
    if (Chunk* chunk = workshop.ring.take_to_convert()) {
      lock.unlock();
      convert_chunk(workshop, *chunk);
      lock.lock();
      chunk->stage = Stage::CONVERTED;
      if (workshop.writer_waits && chunk->sequence == workshop.ring.placed()) {
        workshop.next_converted.notify_one();
      }
    } else if (Chunk* summarized = workshop.ring.take_to_summarize()) {
      lock.unlock();
      if (workshop.ends.view != nullptr) {
        make_text(*summarized);
      }
      summarized->summary = summarize_chunk(summarized->lines(), false);
      lock.lock();
      summarized->stage = Stage::SUMMARIZED;
      const unsigned predicted = predict(workshop);
      wake_for(workshop, predicted > 0 ? predicted - 1 : 0);
    } else {
      ++workshop.idle_workers;
      workshop.work_ready.wait(lock);
      --workshop.idle_workers;
    }
  }
}

void work(void* workshop) {
  try {
    work_on(*static_cast<Workshop*>(workshop));
  } catch (const std::bad_alloc&) {
    stop_for_memory(*static_cast<Workshop*>(workshop));
  }
}

}  // namespace

Workshop::Workshop(const ParallelPlan& plan, std::string_view base, Charset console_charset,
                   const ChunkEnds& chunk_ends)
    : base_name(base),
      charset(console_charset),
      probe(plan.probe),
      ring(plan.chunks_in_flight, plan.chunk_size),
      ends(chunk_ends) {
  // Reserved, so that nothing is allocated under the lock.
  batch.reserve(ring.slot_count());
  pieces.reserve(ring.slot_count());
}

void stop_all(Workshop& workshop) {
  workshop.progress.stopped = true;
  workshop.work_ready.notify_all();
  workshop.room_free.notify_all();
  workshop.next_converted.notify_all();
}

void stop_for_memory(Workshop& workshop) {
  const std::lock_guard<std::mutex> lock(workshop.mutex);
  workshop.progress.out_of_memory = true;
  stop_all(workshop);
}

void convert_chunk(Workshop& workshop, Chunk& chunk) {
  if (workshop.probe != nullptr) {
    workshop.probe->converting(chunk.sequence);
  }
  chunk.output.clear();
  chunk.reports.text.clear();
  Scanner scanner = make_scanner(Console{&chunk.reports, workshop.charset}, workshop.base_name);
  scanner.carried = chunk.entry;
  scanner.diagnostics.line_number = chunk.first_line;
  chunk.code = scan_text_lines(scanner, chunk.lines(), chunk.output);
  chunk.warned = scanner.diagnostics.warning_written;
  chunk.last_line = scanner.diagnostics.line_number;
  chunk.exit = scanner.carried;
  if (workshop.probe != nullptr) {
    workshop.probe->converted(chunk.sequence);
  }
}

bool store_placed(Workshop& workshop, std::unique_lock<std::mutex>& lock) {
  if (workshop.progress.store_failed) {
    return false;
  }
  workshop.batch.clear();
  workshop.pieces.clear();
  while (Chunk* chunk = workshop.ring.take_to_store()) {
    workshop.batch.push_back(chunk);
    workshop.pieces.push_back(chunk->output.view());
  }
  if (workshop.batch.empty()) {
    return true;
  }
  lock.unlock();
  ByteSink& output = *workshop.ends.output;
  bool stored = true;
  if (workshop.ends.at_places) {
    stored = output.write_at(workshop.batch.front()->place, workshop.pieces);
  } else {
    for (const std::string_view piece : workshop.pieces) {
      stored = stored && (piece.empty() || output.write(piece));
    }
  }
  lock.lock();
  for (Chunk* chunk : workshop.batch) {
    chunk->stage = Stage::STORED;
  }
  if (!stored) {
    workshop.progress.store_failed = true;
  }
  finish_stored(workshop);
  return stored;
}

ChunkWorkers::ChunkWorkers(Workshop& workshop, unsigned count) : workshop_(workshop) {
  threads_.reserve(count);
  try {
    for (unsigned worker = 0; worker < count; ++worker) {
      threads_.push_back(std::make_unique<HostThread>());
      if (!threads_.back()->start(work, &workshop, kThreadStackSize)) {
        threads_.pop_back();
        break;  // the system has no more threads to give: fewer will do
      }
    }
  } catch (const std::bad_alloc&) {
    stop_and_join();
    throw;
  }
}

ChunkWorkers::~ChunkWorkers() {
  stop_and_join();
}

void ChunkWorkers::stop_and_join() {
  {
    const std::lock_guard<std::mutex> lock(workshop_.mutex);
    stop_all(workshop_);
  }
  threads_.clear();  // joins each
}

}  // namespace vodiv
