#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_buffer.h"
#include "host/byte_io.h"
#include "mml/result_code.h"
#include "scanner/chunk_summary.h"
#include "scanner/scanner.h"

namespace vodiv {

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

// Where a chunk stands; a stage ending in -ING is a thread's, unlocked.
enum class Stage : uint8_t { READ, SUMMARIZING, SUMMARIZED, CONVERTING, CONVERTED };

// One chunk on its way through: read, summarised, given its state at the
// start, converted, then written in file order.
struct Chunk {
  ByteBuffer input;  // whole lines, followed by kTextPadding zero bytes
  ChunkSummary summary;
  CarriedState entry;
  uint64_t first_line = 0;  // the line number before the chunk's first line
  uint64_t last_line = 0;   // the conversion's, which counts as the light pass does
  ByteBuffer output;
  HeldReports reports;
  ResultCode code = ResultCode::OK;
  bool warned = false;
  CarriedState exit;
  Stage stage = Stage::READ;
  uint64_t sequence = 0;  // its place in the file, counted from 0

  std::string_view lines() const { return input.view(); }
};

// The chunks in flight, each in the slot of its sequence number. Each step
// takes the chunks in file order, so a counter says how far it has come:
//   written <= converting <= predicted <= summarizing <= read <= written + slots.
// Chunks from `converting` to `predicted` wait for a worker to convert them,
// those from `summarizing` to `read` for one to summarise them. Every call
// is made under the lock that guards the conversion's progress.
class ChunkRing {
 public:
  ChunkRing(size_t slots, size_t chunk_size);

  size_t chunk_size() const { return chunk_size_; }
  // Each slot, to give it its memory before anything is read.
  Chunk& slot(size_t index) { return *slots_[index]; }
  size_t slot_count() const { return slots_.size(); }

  // A free slot, and the bytes held within the budget; with nothing held a
  // chunk is read whatever its size, so that a long line still goes through.
  bool has_room() const;
  Chunk& to_read() { return at(read_); }
  void read_one(size_t bytes);
  bool all_read_written() const { return written_ == read_; }
  size_t held() const { return static_cast<size_t>(read_ - written_); }

  // The next chunk for a worker to summarise, taken; null when there is none.
  Chunk* take_to_summarize();
  // The next chunk for a worker to convert, taken; null when there is none.
  Chunk* take_to_convert();

  // The next chunk to be given its state at the start, once summarised.
  Chunk* to_predict();
  void predicted_one();

  // The next chunk to be written, once converted.
  Chunk* to_write();
  uint64_t written() const { return written_; }
  void written_one(size_t bytes);

 private:
  Chunk& at(uint64_t sequence) { return *slots_[sequence % slots_.size()]; }
  void check() const;

  std::vector<std::unique_ptr<Chunk>> slots_;
  size_t chunk_size_;
  size_t byte_budget_;
  uint64_t read_ = 0;
  uint64_t summarizing_ = 0;
  uint64_t predicted_ = 0;
  uint64_t converting_ = 0;
  uint64_t written_ = 0;
  size_t bytes_held_ = 0;  // of the chunks read and not yet written
};

}  // namespace vodiv
