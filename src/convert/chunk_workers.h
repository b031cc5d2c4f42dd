#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/chunk_ring.h"
#include "host/console.h"

namespace vodiv {

struct Task {
  Chunk* chunk;
  Stage after;  // SUMMARIZED or CONVERTED
};

// The work shared by the coordinating thread, the workers and the writer;
// its mutex also guards the chunk ring and the progress.
struct Workshop {
  std::string_view base_name;
  Charset charset = Charset::SHIFT_JIS;
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable work_done;
  std::deque<Task> tasks;
  uint64_t finished_tasks = 0;  // also raised by the writer, for each chunk it writes
  bool closing = false;
};

// Converts the chunk from its entry state, with its reports held.
void convert_chunk(Chunk& chunk, std::string_view base_name, Charset charset);

// Queues the chunk for a worker; called under the workshop's lock.
void hand_out(Workshop& workshop, Chunk& chunk, Stage after);

// The threads that summarise and convert the chunks handed out, until the
// workshop closes; they are joined when this goes.
class ChunkWorkers {
 public:
  ChunkWorkers(Workshop& workshop, unsigned count);
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  // Ends the work: tasks not yet taken are dropped.
  void close();

 private:
  Workshop& workshop_;
  std::vector<std::thread> threads_;
};

}  // namespace vodiv
