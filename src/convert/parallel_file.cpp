#include "convert/parallel_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "convert/chunk_ring.h"
#include "convert/chunk_workers.h"
#include "convert/ordered_writer.h"
#include "diag/diagnostics.h"
#include "host/processors.h"

namespace vodiv {

namespace {

// Below this the threads would cost more than they save.
constexpr uint64_t kParallelThreshold = 8 << 20;
// Chunks large enough that handing them on costs next to nothing, and small
// enough that the first and the last keep few threads waiting.
constexpr size_t kChunkSize = 256 << 10;
constexpr unsigned kMaxWorkers = 16;
constexpr size_t kChunksPerWorker = 2;

// Reads chunks while there is room for them, in slots and in bytes, until
// the text ends or the conversion stops; `take` fills each chunk, unlocked.
template <typename Take>
void read_chunks(Workshop& workshop, Take take) {
  Progress& progress = workshop.progress;
  ChunkRing& ring = workshop.ring;
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (!progress.stopped && !progress.text_ended) {
    if (!ring.has_room()) {
      workshop.reader_waits = true;
      workshop.room_free.wait(lock);
      workshop.reader_waits = false;
      continue;
    }
    Chunk& chunk = ring.to_read();
    lock.unlock();
    const ReadStatus status = take(chunk);
    lock.lock();
    if (status != ReadStatus::LINES) {
      progress.end_status = status;
      progress.text_ended = true;
      if (workshop.writer_waits) {
        workshop.next_converted.notify_one();
      }
      continue;
    }
    ring.read_one(chunk.held);
    if (workshop.probe != nullptr) {
      workshop.probe->read(chunk.sequence, ring.held());
    }
    if (workshop.idle_workers > 0) {
      workshop.work_ready.notify_one();
    }
  }
}

// The end of the first line that ends `at_least` bytes or more past `from`,
// or the end of the bytes.
size_t end_of_lines(std::string_view bytes, size_t from, size_t at_least) {
  if (bytes.size() - from <= at_least) {
    return bytes.size();
  }
  const size_t search = from + at_least - 1;
  const void* feed = std::memchr(bytes.data() + search, '\n', bytes.size() - search);
  return feed == nullptr ? bytes.size()
                         : static_cast<size_t>(static_cast<const char*>(feed) - bytes.data()) + 1;
}

void read_text_chunks(Workshop& workshop, TextReader& source) {
  const size_t at_least = workshop.ring.chunk_size();
  read_chunks(workshop, [&](Chunk& chunk) {
    const ReadStatus status = take_text_lines(source, at_least, chunk.input);
    chunk.text = chunk.input.view();
    chunk.held = chunk.text.size();
    return status;
  });
}

// Chunks of the view are cut at line feeds as they lie; their text is made
// by the workers.
void read_view_chunks(Workshop& workshop, const SourceView& view) {
  const std::string_view bytes = view.bytes();
  const size_t at_least = std::max<size_t>(workshop.ring.chunk_size(), 1);
  size_t from = 0;
  read_chunks(workshop, [&](Chunk& chunk) {
    if (from == bytes.size()) {
      return view.failed() ? ReadStatus::FAILED : ReadStatus::END;
    }
    const size_t end = end_of_lines(bytes, from, at_least);
    chunk.text = bytes.substr(from, end - from);
    chunk.held = chunk.text.size();
    chunk.source_end = end;
    chunk.ends_text = false;
    from = end;
    return ReadStatus::LINES;
  });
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

// Reads on this thread while the workers run, then waits for the writer.
void convert_with_threads(Workshop& workshop, TextReader& source, const ParallelPlan& plan,
                          HostThread& writer) {
  // Reads of a quarter chunk make chunks of little more than chunk_size.
  source.read_size = std::max<size_t>(plan.chunk_size / 4, 1);
  try {
    if (workshop.ends.view != nullptr) {
      read_view_chunks(workshop, *workshop.ends.view);
    } else {
      read_text_chunks(workshop, source);
    }
  } catch (const std::bad_alloc&) {
    stop_for_memory(workshop);
  }
  writer.join();
}

// The memory of every chunk in flight, had before anything is read: its
// lines with the rest of the read that ended them, and their converted
// text. Each is as large as its growth by doubling would make it, so that
// lines shorter than a chunk need no more. A plan that this cannot be had
// for is given up while a smaller one may still be tried.
void reserve_chunks(ChunkRing& ring, size_t chunk_size) {
  for (size_t slot = 0; slot < ring.slot_count(); ++slot) {
    Chunk& chunk = ring.slot(slot);
    chunk.input.reserve(2 * chunk_size);
    chunk.output.reserve(2 * chunk_size);
  }
}

// What one try at a plan needs; made before anything is read.
struct Threads {
  std::unique_ptr<Workshop> workshop;
  std::unique_ptr<OrderedWriter> writing;
  HostThread writer;
  std::unique_ptr<ChunkWorkers> workers;
};

// What the conversion by threads works on.
struct ParallelJob {
  TextReader& source;
  TextWriter& intermediate;
  std::string_view base_name;
  const Console& console;
  ChunkEnds ends;
};

// The workshop, its memory and every thread of the plan; false, with each
// thread stopped again, when the memory or any of the threads cannot be
// had, so that fewer threads, which need less, are tried instead.
bool start_threads(Threads& threads, const ParallelJob& job, const ParallelPlan& plan) {
  try {
    threads.workshop =
        std::make_unique<Workshop>(plan, job.base_name, job.console.charset, job.ends);
    reserve_chunks(threads.workshop->ring, plan.chunk_size);
    // The reader's block takes turns with the chunks' lines.
    job.source.block.reserve(2 * plan.chunk_size);
    threads.writing = std::make_unique<OrderedWriter>(
        OrderedWriter{*threads.workshop, job.intermediate, job.console});
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!threads.writer.start(write_in_order, threads.writing.get(), kThreadStackSize)) {
    return false;
  }
  try {
    threads.workers = std::make_unique<ChunkWorkers>(*threads.workshop, plan.workers);
  } catch (const std::bad_alloc&) {
    threads.workers.reset();
  }
  if (threads.workers != nullptr && threads.workers->started() == plan.workers) {
    return true;
  }
  threads.workers.reset();  // stops and joins those started
  {
    const std::lock_guard<std::mutex> lock(threads.workshop->mutex);
    stop_all(*threads.workshop);
  }
  threads.writer.join();
  return false;
}

// The workers given, and the chunks in flight that go with them.
ParallelPlan with_workers(const ParallelPlan& plan, unsigned workers) {
  ParallelPlan changed = plan;
  changed.workers = workers;
  changed.chunks_in_flight = kChunksPerWorker * workers + 2;
  return changed;
}

// The source in place, when nothing of it was read yet and it can be had.
std::unique_ptr<SourceView> whole_view(TextReader& source) {
  if (source.end != 0 || source.finished) {
    return nullptr;
  }
  return source.source->view_whole();
}

}  // namespace

ParallelPlan plan_conversion(uint64_t source_size, unsigned cores) {
  ParallelPlan plan;
  // On two cores the light pass costs what the second one gains.
  if (source_size < kParallelThreshold || cores < 3) {
    return plan;
  }
  plan.chunk_size = kChunkSize;
  // One core is left to the reading and the writing, so that the threads
  // started are no more than the processors; a source in place is cut
  // rather than read, and its writer mostly waits.
  plan.workers = std::min(cores - 1, kMaxWorkers);
  plan.workers_on_view = std::min(cores, kMaxWorkers);
  plan.chunks_in_flight = kChunksPerWorker * plan.workers + 2;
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
  // Places count from the start of the file, so nothing may be there yet.
  const bool at_places = intermediate.block.empty() && intermediate.sink->writes_at_places();
  if (!flush_block(intermediate)) {
    report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }
  std::unique_ptr<SourceView> view = whole_view(source);
  const ChunkEnds ends{view.get(), intermediate.sink, at_places};
  // Where memory or threads are short, fewer threads are tried before one.
  const ParallelPlan first = view != nullptr && plan.workers_on_view > plan.workers
                                 ? with_workers(plan, plan.workers_on_view)
                                 : plan;
  for (ParallelPlan tried = first; tried.workers > 0;
       tried = with_workers(tried, tried.workers / 2)) {
    Threads threads;
    if (!start_threads(threads, ParallelJob{source, intermediate, base_name, console, ends},
                       tried)) {
      continue;
    }
    convert_with_threads(*threads.workshop, source, tried, threads.writer);
    threads.workers.reset();
    if (threads.workshop->progress.out_of_memory) {
      throw std::bad_alloc();
    }
    return threads.workshop->progress.result;
  }
  view.reset();
  return preprocess_file(source, intermediate, base_name, console);
}

}  // namespace vodiv
