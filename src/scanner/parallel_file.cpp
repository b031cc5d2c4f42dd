#include "scanner/parallel_file.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scanner/chunk_summary.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

// Below this the threads would cost more than they save.
constexpr uint64_t kParallelThreshold = 8 << 20;
constexpr size_t kChunkSize = 128 << 10;
constexpr unsigned kMaxWorkers = 16;
constexpr size_t kChunksPerWorker = 4;

// Keeps a chunk's reports until every chunk before it is written.
class HeldReports final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  bool finish() override { return true; }
  std::string text;
};

enum class Stage : uint8_t { READ, SUMMARIZED, PREDICTED, CONVERTED };

// One chunk on its way through: read, summarised, given its state at the
// start, converted, then written in file order.
struct Chunk {
  ByteBuffer input;  // whole lines, followed by kTextPadding readable bytes
  size_t size = 0;
  ChunkSummary summary;
  CarriedState entry;
  uint64_t first_line = 0;  // the line number before the chunk's first line
  ByteBuffer output;
  HeldReports reports;
  ResultCode code = ResultCode::OK;
  bool warned = false;
  CarriedState exit;
  Stage stage = Stage::READ;

  std::string_view lines() const { return {input.data(), size}; }
};

void convert_chunk(Chunk& chunk, std::string_view base_name, Charset charset) {
  chunk.output.clear();
  chunk.reports.text.clear();
  Scanner scanner = make_scanner(Console{&chunk.reports, charset}, base_name);
  scanner.carried = chunk.entry;
  scanner.diagnostics.line_number = chunk.first_line;
  chunk.code = scan_text_lines(scanner, chunk.lines(), chunk.output);
  chunk.warned = scanner.diagnostics.warning_written;
  chunk.exit = scanner.carried;
}

struct Task {
  Chunk* chunk;
  Stage after;  // SUMMARIZED or CONVERTED
};

// The work shared by the coordinating thread and the workers.
struct Workshop {
  std::string_view base_name;
  Charset charset = Charset::SHIFT_JIS;
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable work_done;
  std::deque<Task> tasks;
  uint64_t finished_tasks = 0;
  bool closing = false;
};

void run_task(const Workshop& workshop, const Task& task) {
  Chunk& chunk = *task.chunk;
  if (task.after == Stage::SUMMARIZED) {
    // A string that runs into a chunk is rare: the light pass guesses it
    // does not, and the guess is checked before the chunk is converted.
    chunk.summary = summarize_chunk(chunk.lines(), false);
  } else {
    convert_chunk(chunk, workshop.base_name, workshop.charset);
  }
}

void work(Workshop& workshop) {
  std::unique_lock<std::mutex> lock(workshop.mutex);
  for (;;) {
    workshop.work_ready.wait(lock, [&] { return workshop.closing || !workshop.tasks.empty(); });
    if (workshop.tasks.empty()) {
      return;
    }
    const Task task = workshop.tasks.front();
    workshop.tasks.pop_front();
    lock.unlock();
    run_task(workshop, task);
    lock.lock();
    task.chunk->stage = task.after;
    ++workshop.finished_tasks;
    workshop.work_done.notify_all();
  }
}

void hand_out(Workshop& workshop, Chunk& chunk, Stage after) {
  workshop.tasks.push_back(Task{&chunk, after});
  workshop.work_ready.notify_one();
}

// Fills the chunk with whole lines: one read's worth, which is about
// chunk_size bytes, or more when reads come short or a line is longer. False when nothing was left
// to read; `status` then says how the text ended.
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

// Where the conversion stands; shared under the workshop's mutex.
struct Progress {
  uint64_t read = 0;       // chunks read
  size_t bytes_held = 0;   // of the chunks read and not yet written
  uint64_t predicted = 0;  // chunks given their state at the start
  uint64_t written = 0;    // chunks written
  bool text_ended = false;
  ReadStatus end_status = ReadStatus::END;
  bool stopped = false;  // an error, or a failed write, ended the conversion
  ResultCode result = ResultCode::OK;
};

// Writes the chunks in file order, each checked against the true end of
// the one before: a wrong prediction is converted again here.
void write_in_order(Workshop& workshop, Progress& progress,
                    const std::vector<std::unique_ptr<Chunk>>& ring, size_t plan_chunk_size,
                    TextWriter& intermediate, const Console& console) {
  CarriedState actual_state;
  bool warned = false;
  std::unique_lock<std::mutex> lock(workshop.mutex);
  for (;;) {
    Chunk* next = nullptr;
    workshop.work_done.wait(lock, [&] {
      if (progress.stopped) {
        return true;
      }
      if (progress.written < progress.predicted) {
        next = ring[progress.written % ring.size()].get();
        if (next->stage == Stage::CONVERTED) {
          return true;
        }
        next = nullptr;
      }
      return progress.stopped || (progress.text_ended && progress.written == progress.read);
    });
    if (next == nullptr) {
      break;
    }
    lock.unlock();
    Chunk& chunk = *next;
    if (!(chunk.entry == actual_state)) {
      chunk.entry = actual_state;
      convert_chunk(chunk, workshop.base_name, workshop.charset);
    }
    if (!chunk.reports.text.empty() && console.sink != nullptr) {
      console.sink->write(chunk.reports.text);
    }
    warned = warned || chunk.warned;
    ResultCode stop = ResultCode::OK;
    if (!chunk.output.empty() && !intermediate.sink->write(chunk.output.view())) {
      intermediate.failed = true;
      report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
      stop = ResultCode::OUTPUT_NOT_WRITTEN;
    } else if (is_failure(chunk.code)) {
      stop = chunk.code;
    }
    actual_state = chunk.exit;
    // A chunk that a long line made large gives its memory back, so that
    // every slot does not come to hold that much.
    const size_t held = chunk.size;
    if (chunk.input.capacity() > 4 * plan_chunk_size) {
      chunk.input = ByteBuffer();
    }
    if (chunk.output.capacity() > 8 * plan_chunk_size) {
      chunk.output = ByteBuffer();
    }
    lock.lock();
    progress.bytes_held -= held;
    ++progress.written;
    ++workshop.finished_tasks;
    if (stop != ResultCode::OK) {
      progress.stopped = true;
      progress.result = stop;
    }
    workshop.work_done.notify_all();
  }
  if (!progress.stopped) {
    if (progress.end_status == ReadStatus::FAILED) {
      lock.unlock();
      report_plain(console, ResultCode::SOURCE_NOT_OPENED);
      lock.lock();
      progress.result = ResultCode::SOURCE_NOT_OPENED;
    } else {
      progress.result = warned ? ResultCode::WARNING : ResultCode::OK;
    }
    progress.stopped = true;
  }
  ++workshop.finished_tasks;
  workshop.work_done.notify_all();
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
  return source_size < kParallelThreshold
             ? ParallelPlan{}
             : plan_conversion(source_size, std::thread::hardware_concurrency());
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
  const size_t slots = std::max<size_t>(plan.chunks_in_flight, 2);
  std::vector<std::unique_ptr<Chunk>> ring;
  for (size_t slot = 0; slot < slots; ++slot) {
    ring.push_back(std::make_unique<Chunk>());
  }
  auto chunk_at = [&](uint64_t sequence) -> Chunk& { return *ring[sequence % slots]; };
  const size_t byte_budget = slots * plan.chunk_size;

  std::vector<std::thread> workers;
  for (unsigned worker = 0; worker < plan.workers; ++worker) {
    workers.emplace_back(work, std::ref(workshop));
  }
  // Chunks go to the sink straight from their own blocks.
  if (!intermediate.block.empty() && !intermediate.failed &&
      !intermediate.sink->write(intermediate.block.view())) {
    intermediate.failed = true;
  }
  intermediate.block.clear();

  if (intermediate.failed) {
    report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }

  // This thread reads and hands out; another one writes, so that reading
  // and writing go on at once.
  Progress progress;
  std::thread writer(write_in_order, std::ref(workshop), std::ref(progress), std::cref(ring),
                     plan.chunk_size, std::ref(intermediate), std::cref(console));
  CarriedState predicted_state;  // at the end of the chunks predicted
  uint64_t lines_predicted = 0;
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (!progress.stopped) {
    const uint64_t finished_before = workshop.finished_tasks;
    bool progressed = false;
    // Read ahead while there is room, in chunks and in bytes, so that long
    // lines hold no more memory than short ones; the reading itself is done
    // unlocked.
    while (!progress.text_ended && !progress.stopped && progress.read - progress.written < slots &&
           (progress.read == progress.written || progress.bytes_held < byte_budget)) {
      Chunk& chunk = chunk_at(progress.read);
      lock.unlock();
      ReadStatus status = ReadStatus::LINES;
      const bool got = read_chunk(source, plan.chunk_size, chunk, status);
      lock.lock();
      progress.end_status = status;
      if (got) {
        hand_out(workshop, chunk, Stage::SUMMARIZED);
        progress.bytes_held += chunk.size;
        ++progress.read;
        progressed = true;
      }
      if (!got || status != ReadStatus::LINES) {
        progress.text_ended = true;
        workshop.work_done.notify_all();
      }
    }
    // Each chunk starts as the one before it is predicted to end.
    while (progress.predicted < progress.read &&
           chunk_at(progress.predicted).stage == Stage::SUMMARIZED) {
      Chunk& chunk = chunk_at(progress.predicted);
      if (chunk.summary.starts_in_string != predicted_state.in_string) {
        chunk.summary = summarize_chunk(chunk.lines(), predicted_state.in_string);
      }
      chunk.entry = predicted_state;
      chunk.first_line = lines_predicted;
      lines_predicted += chunk.summary.lines;
      carry_over(chunk.summary, predicted_state);
      chunk.stage = Stage::PREDICTED;
      hand_out(workshop, chunk, Stage::CONVERTED);
      ++progress.predicted;
      progressed = true;
    }
    // With nothing to do here, wait for a worker or the writer.
    if (!progress.stopped && !progressed) {
      workshop.work_done.wait(lock, [&] { return workshop.finished_tasks != finished_before; });
    }
  }
  const ResultCode result = progress.result;
  workshop.closing = true;
  workshop.tasks.clear();
  workshop.work_ready.notify_all();
  lock.unlock();
  writer.join();
  for (std::thread& worker : workers) {
    worker.join();
  }
  return result;
}

}  // namespace vodiv
