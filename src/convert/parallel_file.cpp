#include "convert/parallel_file.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "convert/chunk_ring.h"
#include "convert/chunk_workers.h"
#include "convert/ordered_writer.h"
#include "diag/diagnostics.h"
#include "host/processors.h"
#include "scanner/chunk_summary.h"

namespace vodiv {

namespace {

// Below this the threads would cost more than they save.
constexpr uint64_t kParallelThreshold = 8 << 20;
constexpr size_t kChunkSize = 128 << 10;
constexpr unsigned kMaxWorkers = 16;
constexpr size_t kChunksPerWorker = 4;

// Fills the chunk with whole lines: one read's worth, which is about
// chunk_size bytes, or more when reads come short or a line is longer. False
// when nothing was left to read; `status` then says how the text ended.
bool read_chunk(TextReader& source, size_t chunk_size, Chunk& chunk, ReadStatus& status) {
  chunk.input.clear();
  std::string_view lines;
  const size_t enough = std::max<size_t>(chunk_size / 2, 1);
  while (chunk.input.size() < enough) {
    status = read_text_lines(source, lines);
    if (status != ReadStatus::LINES) {
      break;
    }
    chunk.input.append(lines);
  }
  chunk.size = chunk.input.size();
  std::fill_n(chunk.input.room(kTextPadding), kTextPadding, '\0');
  chunk.stage = Stage::READ;
  return chunk.size != 0;
}

// The thread that reads, predicts and hands out; the writer has one of its
// own, so that reading and writing go on at once.
struct Coordinator {
  Workshop& workshop;
  Progress& progress;
  ChunkRing& ring;
  TextReader& source;
  PredictionProbe* probe;
  CarriedState predicted_state;  // at the end of the chunks predicted
  uint64_t lines_predicted = 0;
};

// Reads ahead while there is room, in chunks and in bytes, so that long
// lines hold no more memory than short ones; the reading itself is done
// unlocked. True when a chunk was read.
bool read_ahead(Coordinator& coordinator, std::unique_lock<std::mutex>& lock) {
  Progress& progress = coordinator.progress;
  bool progressed = false;
  while (!progress.text_ended && !progress.stopped && coordinator.ring.has_room()) {
    Chunk& chunk = coordinator.ring.to_read();
    lock.unlock();
    ReadStatus status = ReadStatus::LINES;
    const bool got = read_chunk(coordinator.source, coordinator.ring.chunk_size(), chunk, status);
    lock.lock();
    progress.end_status = status;
    if (got) {
      hand_out(coordinator.workshop, chunk, Stage::SUMMARIZED);
      coordinator.ring.read_one(chunk.size);
      progressed = true;
    }
    if (!got || status != ReadStatus::LINES) {
      progress.text_ended = true;
      coordinator.workshop.work_done.notify_all();
    }
  }
  return progressed;
}

// Each chunk starts as the one before it is predicted to end. True when a
// chunk was predicted.
bool predict(Coordinator& coordinator) {
  bool progressed = false;
  while (Chunk* next = coordinator.ring.to_predict()) {
    Chunk& chunk = *next;
    if (chunk.summary.starts_in_string != coordinator.predicted_state.in_string) {
      chunk.summary = summarize_chunk(chunk.lines(), coordinator.predicted_state.in_string);
    }
    chunk.entry = coordinator.predicted_state;
    chunk.first_line = coordinator.lines_predicted;
    coordinator.lines_predicted += chunk.summary.lines;
    carry_over(chunk.summary, coordinator.predicted_state);
    if (coordinator.probe != nullptr) {
      coordinator.probe->predicted(coordinator.ring.predicted(), chunk.entry, chunk.first_line);
    }
    chunk.stage = Stage::PREDICTED;
    hand_out(coordinator.workshop, chunk, Stage::CONVERTED);
    coordinator.ring.predicted_one();
    progressed = true;
  }
  return progressed;
}

// Reads, predicts and hands out until the writer stops the conversion.
void coordinate(Coordinator& coordinator) {
  Workshop& workshop = coordinator.workshop;
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (!coordinator.progress.stopped) {
    const uint64_t finished_before = workshop.finished_tasks;
    const bool read = read_ahead(coordinator, lock);
    const bool predicted = predict(coordinator);
    // With nothing to do here, wait for a worker or the writer.
    if (!coordinator.progress.stopped && !read && !predicted) {
      workshop.work_done.wait(lock, [&] { return workshop.finished_tasks != finished_before; });
    }
  }
}

// Chunks go to the sink straight from their own blocks, so what the writer
// holds already goes first; false when that fails.
bool flush_block(TextWriter& intermediate) {
  if (!intermediate.block.empty() && !intermediate.failed &&
      !intermediate.sink->write(intermediate.block.view())) {
    intermediate.failed = true;
  }
  intermediate.block.clear();
  return !intermediate.failed;
}

}  // namespace

ParallelPlan plan_conversion(uint64_t source_size, unsigned cores) {
  ParallelPlan plan;
  if (source_size < kParallelThreshold || cores < 3) {
    return plan;
  }
  plan.chunk_size = kChunkSize;
  // One core is left to the thread that reads, hands out and writes.
  plan.workers = std::min(cores - 1, kMaxWorkers);
  plan.chunks_in_flight = kChunksPerWorker * plan.workers;
  return plan;
}

ParallelPlan plan_conversion_here(uint64_t source_size) {
  return source_size < kParallelThreshold ? ParallelPlan{}
                                          : plan_conversion(source_size, usable_processors());
}

ResultCode preprocess_file_in_parallel(TextReader& source, TextWriter& intermediate,
                                       std::string_view base_name, const Console& console,
                                       const ParallelPlan& plan) {
  if (plan.workers == 0) {
    return preprocess_file(source, intermediate, base_name, console);
  }
  // Reads the size of a chunk, so that each chunk holds about one read.
  source.read_size = plan.chunk_size;
  Workshop workshop;
  workshop.base_name = base_name;
  workshop.charset = console.charset;
  ChunkRing ring(plan.chunks_in_flight, plan.chunk_size);
  ChunkWorkers workers(workshop, plan.workers);
  if (!flush_block(intermediate)) {
    report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }
  Progress progress;
  const OrderedWriter writing{workshop, progress, ring, intermediate, console, plan.probe};
  std::thread writer(write_in_order, std::cref(writing));
  Coordinator coordinator{workshop, progress, ring, source, plan.probe, {}, 0};
  coordinate(coordinator);
  workers.close();
  writer.join();
  return progress.result;
}

}  // namespace vodiv
