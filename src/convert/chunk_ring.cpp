/*
 * Passes chunks through a fixed circle of slots, with one counter for each step. A take_ call
 * moves its counter at once and marks the chunk as being worked on; the caller sets the finished
 * stage later. The to_ calls only look, and the matching _one call moves the counter. Chunks may
 * thus finish out of order and still be placed and let go in file order.
 */
#include "convert/chunk_ring.h"

#include <algorithm>
#include <cassert>

namespace vodiv {

ChunkRing::ChunkRing(size_t slots, size_t chunk_size)
    : chunk_size_(chunk_size), byte_budget_(std::max<size_t>(slots, 2) * chunk_size) {
  for (size_t slot = 0; slot < std::max<size_t>(slots, 2); ++slot) {
    slots_.push_back(std::make_unique<Chunk>());
  }
}

bool ChunkRing::has_room() const {
  // The budget is tested before the next size is known: with 4 slots of 100 bytes, 399 held still
  // admits a chunk, so the total can pass 400.
  return read_ - written_ < slots_.size() && (read_ == written_ || bytes_held_ < byte_budget_);
}

void ChunkRing::read_one(size_t bytes) {
  assert(has_room());
  at(read_).stage = Stage::READ;
  at(read_).sequence = read_;
  bytes_held_ += bytes;
  ++read_;
  check();
}

Chunk* ChunkRing::take_to_summarize() {
  if (summarizing_ == read_) {
    return nullptr;
  }
  Chunk& chunk = at(summarizing_++);
  chunk.stage = Stage::SUMMARIZING;
  check();
  return &chunk;
}

Chunk* ChunkRing::take_to_convert() {
  if (converting_ == predicted_) {
    return nullptr;
  }
  Chunk& chunk = at(converting_++);
  chunk.stage = Stage::CONVERTING;
  check();
  return &chunk;
}

Chunk* ChunkRing::to_predict() {
  // Only the oldest chunk is looked at; a later one already summarised waits for it.
  if (predicted_ == summarizing_ || at(predicted_).stage != Stage::SUMMARIZED) {
    return nullptr;
  }
  return &at(predicted_);
}

void ChunkRing::predicted_one() {
  ++predicted_;
  check();
}

Chunk* ChunkRing::to_place() {
  if (placed_ == converting_ || at(placed_).stage != Stage::CONVERTED) {
    return nullptr;
  }
  return &at(placed_);
}

void ChunkRing::placed_one() {
  at(placed_).stage = Stage::PLACED;
  ++placed_;
  check();
}

Chunk* ChunkRing::take_to_store() {
  if (storing_ == placed_) {
    return nullptr;
  }
  Chunk& chunk = at(storing_++);
  chunk.stage = Stage::STORING;
  check();
  return &chunk;
}

Chunk* ChunkRing::to_finish() {
  if (written_ == storing_ || at(written_).stage != Stage::STORED) {
    return nullptr;
  }
  return &at(written_);
}

void ChunkRing::written_one(size_t bytes) {
  // Pass the same size as to read_one, or the budget drifts.
  assert(bytes <= bytes_held_);
  bytes_held_ -= bytes;
  ++written_;
  check();
}

void ChunkRing::check() const {
  assert(written_ <= storing_ && storing_ <= placed_ && placed_ <= converting_ &&
         converting_ <= predicted_ && predicted_ <= summarizing_ && summarizing_ <= read_ &&
         read_ - written_ <= slots_.size());
}

}  // namespace vodiv
