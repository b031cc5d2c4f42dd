#include "convert/chunk_workers.h"

#include "scanner/chunk_summary.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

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

}  // namespace

void convert_chunk(Chunk& chunk, std::string_view base_name, Charset charset) {
  chunk.output.clear();
  chunk.reports.text.clear();
  Scanner scanner = make_scanner(Console{&chunk.reports, charset}, base_name);
  scanner.carried = chunk.entry;
  scanner.diagnostics.line_number = chunk.first_line;
  chunk.code = scan_text_lines(scanner, chunk.lines(), chunk.output);
  chunk.warned = scanner.diagnostics.warning_written;
  chunk.last_line = scanner.diagnostics.line_number;
  chunk.exit = scanner.carried;
}

void hand_out(Workshop& workshop, Chunk& chunk, Stage after) {
  workshop.tasks.push_back(Task{&chunk, after});
  workshop.work_ready.notify_one();
}

ChunkWorkers::ChunkWorkers(Workshop& workshop, unsigned count) : workshop_(workshop) {
  for (unsigned worker = 0; worker < count; ++worker) {
    threads_.emplace_back(work, std::ref(workshop));
  }
}

ChunkWorkers::~ChunkWorkers() {
  close();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

void ChunkWorkers::close() {
  const std::lock_guard<std::mutex> lock(workshop_.mutex);
  workshop_.closing = true;
  workshop_.tasks.clear();
  workshop_.work_ready.notify_all();
}

}  // namespace vodiv
