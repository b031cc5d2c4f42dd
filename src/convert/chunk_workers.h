#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "convert/chunk_ring.h"
#include "convert/parallel_file.h"
#include "host/console.h"
#include "host/text_file.h"
#include "host/threads.h"
#include "mml/result_code.h"

namespace vodiv {

// Where the conversion stands.
struct Progress {
  bool text_ended = false;
  ReadStatus end_status = ReadStatus::END;
  bool stopped = false;  // an error, a failed write, the end of the text or no memory ended it
  bool out_of_memory = false;
  bool store_failed = false;  // a chunk could not be written at its place
  ResultCode result = ResultCode::OK;
};

// Where the chunks come from and go.
struct ChunkEnds {
  SourceView* view = nullptr;  // the source in place, or null when it is read
  ByteSink* output = nullptr;
  bool at_places = false;  // chunks go to their places in the output, by any worker
};

// What the reader, the workers and the writer share, under its mutex. Each
// kind of thread waits on a condition of its own and is woken only when it
// waits and has something to do, so the threads do not wake one another
// for nothing.
struct Workshop {
  Workshop(const ParallelPlan& plan, std::string_view base_name, Charset charset,
           const ChunkEnds& ends);

  std::string_view base_name;
  Charset charset;
  ParallelProbe* probe;
  std::mutex mutex;
  ChunkRing ring;
  Progress progress;
  ChunkEnds ends;
  // What the writer writes in one call. Threads writing at once would only
  // queue at the file's lock, so the writer alone writes, beside the
  // workers.
  std::vector<Chunk*> batch;
  std::vector<std::string_view> pieces;
  uint64_t given_back = 0;       // of the source's view, up to here
  CarriedState predicted_state;  // at the end of the chunks predicted
  uint64_t lines_predicted = 0;
  std::condition_variable work_ready;      // for the workers
  std::condition_variable room_free;       // for the reader
  std::condition_variable next_converted;  // for the writer
  unsigned idle_workers = 0;
  bool reader_waits = false;
  bool writer_waits = false;
};

// Threads that need no deep stack: the conversion does not recurse.
constexpr size_t kThreadStackSize = 512 << 10;

// Ends the conversion and wakes every thread to see it; under the lock.
void stop_all(Workshop& workshop);

// Ends the conversion for want of memory; not under the lock.
void stop_for_memory(Workshop& workshop);

// Converts the chunk from its entry state, with its reports held, and tells
// the probe; unlocked.
void convert_chunk(Workshop& workshop, Chunk& chunk);

// Writes every chunk placed and not yet written, unlocked: in order, or in
// one call at the place of the first; then lets go of every chunk done
// with. Under the lock otherwise; the writer's. False when this or an
// earlier write failed.
bool store_placed(Workshop& workshop, std::unique_lock<std::mutex>& lock);

// The threads that summarise, predict and convert the chunks read, until the
// conversion stops. As many start as the system allows, up to the count;
// they are stopped and joined when this goes.
class ChunkWorkers {
 public:
  ChunkWorkers(Workshop& workshop, unsigned count);
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  unsigned started() const { return static_cast<unsigned>(threads_.size()); }

 private:
  void stop_and_join();

  Workshop& workshop_;
  std::vector<std::unique_ptr<HostThread>> threads_;
};

}  // namespace vodiv
