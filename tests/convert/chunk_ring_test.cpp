// The chunk ring's room: slots and bytes taken by each chunk read, and
// given back by each chunk written.
#include "convert/chunk_ring.h"

#include <gtest/gtest.h>

namespace vodiv {
namespace {

// Takes the next chunk read through every stage and writes it.
void write_next(ChunkRing& ring, size_t bytes) {
  Chunk* summarized = ring.take_to_summarize();
  ASSERT_NE(summarized, nullptr);
  summarized->stage = Stage::SUMMARIZED;
  ASSERT_NE(ring.to_predict(), nullptr);
  ring.predicted_one();
  Chunk* converted = ring.take_to_convert();
  ASSERT_NE(converted, nullptr);
  converted->stage = Stage::CONVERTED;
  ASSERT_EQ(ring.to_write(), converted);
  ring.written_one(bytes);
}

// Four slots of 100 bytes each: 400 bytes held at most.
TEST(ChunkRing, RoomIsGivenBackAsChunksAreWritten) {
  ChunkRing ring(4, 100);
  for (int chunk = 0; chunk < 3; ++chunk) {
    ASSERT_TRUE(ring.has_room()) << chunk;
    ring.read_one(150);
  }
  EXPECT_FALSE(ring.has_room()) << "450 bytes held";
  write_next(ring, 150);
  EXPECT_TRUE(ring.has_room()) << "300 bytes held";
  ring.read_one(150);
  EXPECT_FALSE(ring.has_room()) << "450 bytes held";
  for (int chunk = 0; chunk < 3; ++chunk) {
    write_next(ring, 150);
  }
  EXPECT_TRUE(ring.all_read_written());
  // Small chunks fill the slots before the bytes, and once all are written
  // the ring takes as many as at the start.
  for (int round = 0; round < 2; ++round) {
    for (int chunk = 0; chunk < 4; ++chunk) {
      ASSERT_TRUE(ring.has_room()) << round << " " << chunk;
      ring.read_one(90);
    }
    EXPECT_FALSE(ring.has_room()) << "every slot taken";
    EXPECT_EQ(ring.held(), 4U);
    for (int chunk = 0; chunk < 4; ++chunk) {
      write_next(ring, 90);
    }
  }
}

// With nothing held, a chunk beyond the whole budget is still read, so
// that a line longer than the budget goes through.
TEST(ChunkRing, ALongChunkIsReadWhenNothingIsHeld) {
  ChunkRing ring(2, 100);
  ASSERT_TRUE(ring.has_room());
  ring.read_one(1000);
  EXPECT_FALSE(ring.has_room());
  write_next(ring, 1000);
  EXPECT_TRUE(ring.has_room());
  ring.read_one(50);
  EXPECT_TRUE(ring.has_room()) << "50 of 200 bytes held";
}

}  // namespace
}  // namespace vodiv
