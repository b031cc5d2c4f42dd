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
constexpr size_t kChunkSize = 256 << 10;
constexpr unsigned kMaxWorkers = 16;
constexpr size_t kChunksPerWorker = 2;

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
  uint64_t line_count = 0;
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

uint64_t count_lines(std::string_view lines) {
  const auto feeds = static_cast<uint64_t>(std::count(lines.begin(), lines.end(), '\n'));
  return feeds + (!lines.empty() && lines.back() != '\n' ? 1 : 0);
}

void convert_chunk(Chunk& chunk, std::string_view base_name, Charset charset) {
  chunk.output.clear();
  chunk.reports.text.clear();
  Scanner scanner = make_scanner(Console{&chunk.reports, charset}, base_name);
  scanner.state = chunk.entry.in_string ? IN_STRING : LINE_TOP;
  scanner.settings = chunk.entry.settings;
  scanner.diagnostics.line_number = chunk.first_line;
  chunk.code = scan_text_lines(scanner, chunk.lines(), chunk.output);
  chunk.warned = scanner.diagnostics.warning_written;
  chunk.exit = CarriedState{scanner.state == IN_STRING, scanner.settings};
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
    chunk.line_count = count_lines(chunk.lines());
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
    workshop.work_done.notify_one();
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

// Where the coordinating thread stands in the file.
struct Progress {
  uint64_t read = 0;       // chunks read
  uint64_t predicted = 0;  // chunks given their state at the start
  uint64_t written = 0;    // chunks written
  bool text_ended = false;
  ReadStatus end_status = ReadStatus::END;
  CarriedState predicted_state;  // at the end of the chunks predicted
  CarriedState actual_state;     // at the end of the chunks written
  uint64_t lines_predicted = 0;
  bool warned = false;
};

}  // namespace

ParallelPlan plan_conversion(uint64_t source_size, unsigned cores) {
  ParallelPlan plan;
  if (source_size < kParallelThreshold || cores < 2) {
    return plan;
  }
  plan.chunk_size = kChunkSize;
  plan.workers = std::min(cores, kMaxWorkers);
  plan.chunks_in_flight = kChunksPerWorker * plan.workers;
  return plan;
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

  Progress progress;
  ResultCode result = ResultCode::OK;
  bool done = intermediate.failed;
  if (done) {
    report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
    result = ResultCode::OUTPUT_NOT_WRITTEN;
  }
  std::unique_lock<std::mutex> lock(workshop.mutex);
  while (!done) {
    const uint64_t finished_before = workshop.finished_tasks;
    bool progressed = false;
    // Read ahead while there is room; the reading itself is done unlocked.
    while (!progress.text_ended && progress.read - progress.written < slots) {
      Chunk& chunk = chunk_at(progress.read);
      lock.unlock();
      const bool got = read_chunk(source, plan.chunk_size, chunk, progress.end_status);
      lock.lock();
      if (!got) {
        progress.text_ended = true;
        break;
      }
      hand_out(workshop, chunk, Stage::SUMMARIZED);
      ++progress.read;
      progressed = true;
      if (progress.end_status != ReadStatus::LINES) {
        progress.text_ended = true;
      }
    }
    // Each chunk starts as the one before it is predicted to end.
    while (progress.predicted < progress.read &&
           chunk_at(progress.predicted).stage == Stage::SUMMARIZED) {
      Chunk& chunk = chunk_at(progress.predicted);
      if (chunk.summary.starts_in_string != progress.predicted_state.in_string) {
        chunk.summary = summarize_chunk(chunk.lines(), progress.predicted_state.in_string);
      }
      chunk.entry = progress.predicted_state;
      chunk.first_line = progress.lines_predicted;
      progress.lines_predicted += chunk.line_count;
      carry_over(chunk.summary, progress.predicted_state);
      chunk.stage = Stage::PREDICTED;
      hand_out(workshop, chunk, Stage::CONVERTED);
      ++progress.predicted;
      progressed = true;
    }
    // Chunks are written in file order, each checked against the true end
    // of the one before: a wrong prediction is converted again.
    while (!done && progress.written < progress.predicted &&
           chunk_at(progress.written).stage == Stage::CONVERTED) {
      Chunk& chunk = chunk_at(progress.written);
      lock.unlock();
      if (progress.written > 0 && !(chunk.entry == progress.actual_state)) {
        chunk.entry = progress.actual_state;
        convert_chunk(chunk, base_name, console.charset);
      }
      if (!chunk.reports.text.empty() && console.sink != nullptr) {
        console.sink->write(chunk.reports.text);
      }
      progress.warned = progress.warned || chunk.warned;
      if (!chunk.output.empty() && !intermediate.sink->write(chunk.output.view())) {
        intermediate.failed = true;
        report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
        result = ResultCode::OUTPUT_NOT_WRITTEN;
        done = true;
      } else if (is_failure(chunk.code)) {
        result = chunk.code;
        done = true;
      }
      progress.actual_state = chunk.exit;
      lock.lock();
      ++progress.written;
      progressed = true;
    }
    if (!done && progress.text_ended && progress.written == progress.read) {
      if (progress.end_status == ReadStatus::FAILED) {
        report_plain(console, ResultCode::SOURCE_NOT_OPENED);
        result = ResultCode::SOURCE_NOT_OPENED;
      } else {
        result = progress.warned ? ResultCode::WARNING : ResultCode::OK;
      }
      done = true;
    }
    // With nothing to do here, wait for a worker to finish something.
    if (!done && !progressed) {
      workshop.work_done.wait(lock, [&] { return workshop.finished_tasks != finished_before; });
    }
  }
  workshop.closing = true;
  workshop.tasks.clear();
  workshop.work_ready.notify_all();
  lock.unlock();
  for (std::thread& worker : workers) {
    worker.join();
  }
  return result;
}

}  // namespace vodiv
