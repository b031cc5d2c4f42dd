#pragma once

#include <cstddef>
#include <string_view>

#include "host/byte_buffer.h"
#include "host/byte_io.h"

namespace vodiv {

// Text mode over a byte source: carriage returns are dropped and a Ctrl-Z
// ends the text, so the bytes read are the same on every system. The text
// is handed out in stretches of whole lines that stay in the block, so a
// line of any length is seen in one piece.
struct TextReader {
  ByteSource* source = nullptr;
  ByteBuffer block;
  size_t pos = 0;         // first byte not yet handed out
  size_t end = 0;         // end of the text read so far
  size_t read_size = 0;   // bytes asked for at each read
  bool finished = false;  // end of the source or a Ctrl-Z seen
  bool failed = false;
};

enum class ReadStatus : uint8_t { LINES, END, FAILED };

// The byte that ends the text in text mode.
inline constexpr char kCtrlZ = '\x1A';

// Every stretch handed out is followed by this many readable bytes, so a
// search may look at sixteen bytes at a time without running off the block.
constexpr size_t kTextPadding = 16;

// read_size is how much is asked of the source at a time.
TextReader make_text_reader(ByteSource& source, size_t read_size = 1 << 20);

// The next stretch of whole lines, each with its line feed; the last line of
// the text may lack one. The view lasts until the next call. FAILED when the
// source failed before the next line was complete.
ReadStatus read_text_lines(TextReader& reader, std::string_view& lines);

// Hands out whole lines, at least `at_least` bytes of them unless the text
// ends first, in a buffer of their own: `lines` comes in as a spare buffer
// and goes out holding them, followed by kTextPadding zero bytes, with its
// size the lines'. The reader keeps the spare for what follows, so the text
// is read straight into the buffer handed out and no long line is held
// twice. Statuses as for read_text_lines; the two may not be mixed.
ReadStatus take_text_lines(TextReader& reader, size_t at_least, ByteBuffer& lines);

// Line feeds are written as carriage return and line feed by whoever fills
// the block; the writer hands full blocks to the sink.
struct TextWriter {
  ByteSink* sink = nullptr;
  ByteBuffer block;
  size_t block_size = 0;
  bool failed = false;
};

TextWriter make_text_writer(ByteSink& sink, size_t block_size = 1 << 20);

// Hands the block to the sink once it has grown to a full block. False
// once any write has failed.
bool drain_full_block(TextWriter& writer);

// Hands everything held to the sink and finishes it. False when this or
// any earlier write failed.
bool finish_text(TextWriter& writer);

}  // namespace vodiv
