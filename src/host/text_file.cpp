#include "host/text_file.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vodiv {

namespace {

// The first carriage return or Ctrl-Z in [data, data + size), or size.
size_t find_return_or_end_mark(const char* data, size_t size) {
  size_t pos = 0;
#if defined(__SSE2__)
  const __m128i returns = _mm_set1_epi8('\r');
  const __m128i marks = _mm_set1_epi8(kCtrlZ);
  for (; pos + 16 <= size; pos += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, returns), _mm_cmpeq_epi8(bytes, marks)));
    if (hits != 0) {
      return pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
  }
#endif
  for (; pos < size; ++pos) {
    if (data[pos] == '\r' || data[pos] == kCtrlZ) {
      return pos;
    }
  }
  return size;
}

// Turns freshly read bytes into text in place: returns go, a Ctrl-Z cuts
// the text there. Returns the new size.
size_t clean_text(char* data, size_t size, bool& end_mark_seen) {
  size_t found = find_return_or_end_mark(data, size);
  size_t out = found;
  while (found < size) {
    if (data[found] == kCtrlZ) {
      end_mark_seen = true;
      return out;
    }
    const size_t next = found + 1 + find_return_or_end_mark(data + found + 1, size - found - 1);
    const size_t length = next - found - 1;
    std::memmove(data + out, data + found + 1, length);
    out += length;
    found = next;
  }
  return out;
}

// Reads once more after the text not yet handed out, which moves to the
// front of the block first. False when nothing more can come.
bool read_more(TextReader& reader) {
  if (reader.finished) {
    return false;
  }
  ByteBuffer& block = reader.block;
  if (reader.pos != 0) {
    std::memmove(block.data(), block.data() + reader.pos, reader.end - reader.pos);
    reader.end -= reader.pos;
    reader.pos = 0;
    block.resize_down(reader.end);
  }
  // A line longer than a block makes the block grow to hold it.
  char* at = block.room(reader.read_size + kTextPadding);
  const ReadResult got = reader.source->read(at, reader.read_size);
  const size_t size = got.failed ? 0 : got.size;
  if (size == 0) {
    reader.finished = true;
    reader.failed = got.failed;
  }
  reader.end += clean_text(at, size, reader.finished);
  std::memset(block.data() + reader.end, 0, kTextPadding);
  block.resize_down(reader.end);
  return size != 0;
}

// The position after the last line feed in [from, to), or 0 if none.
size_t after_last_feed(const char* data, size_t from, size_t to) {
  for (size_t pos = to; pos > from; --pos) {
    if (data[pos - 1] == '\n') {
      return pos;
    }
  }
  return 0;
}

}  // namespace

TextReader make_text_reader(ByteSource& source, size_t read_size) {
  TextReader reader;
  reader.source = &source;
  reader.read_size = std::max<size_t>(read_size, 1);
  std::memset(reader.block.room(kTextPadding), 0, kTextPadding);
  return reader;
}

ReadStatus read_text_lines(TextReader& reader, std::string_view& lines) {
  // Bytes before search_from are known to hold no line feed.
  size_t search_from = reader.pos;
  for (;;) {
    const size_t stop = after_last_feed(reader.block.data(), search_from, reader.end);
    if (stop != 0) {
      lines = std::string_view(reader.block.data() + reader.pos, stop - reader.pos);
      reader.pos = stop;
      return ReadStatus::LINES;
    }
    if (reader.finished) {
      if (reader.failed) {
        return ReadStatus::FAILED;
      }
      if (reader.pos == reader.end) {
        return ReadStatus::END;
      }
      lines = std::string_view(reader.block.data() + reader.pos, reader.end - reader.pos);
      reader.pos = reader.end;
      return ReadStatus::LINES;
    }
    const size_t searched = reader.end - reader.pos;
    read_more(reader);
    search_from = reader.pos + searched;
  }
}

ReadStatus take_text_lines(TextReader& reader, size_t at_least, ByteBuffer& lines) {
  // Offsets from pos: the end of the last line found, and how far the text
  // is searched; both stay right when a read moves the text to the front.
  size_t lines_end = 0;
  size_t searched = 0;
  for (;;) {
    const size_t found = after_last_feed(reader.block.data(), reader.pos + searched, reader.end);
    if (found != 0) {
      lines_end = found - reader.pos;
    }
    searched = reader.end - reader.pos;
    if (lines_end != 0 && lines_end >= at_least) {
      break;
    }
    if (reader.finished) {
      // The lines before a failed read still go first, as they would one
      // stretch at a time; a line the failure cut short is not handed out.
      if (reader.failed && lines_end == 0) {
        return ReadStatus::FAILED;
      }
      if (searched == 0) {
        return ReadStatus::END;
      }
      lines_end = reader.failed ? lines_end : searched;
      break;
    }
    read_more(reader);
  }
  size_t stop = reader.pos + lines_end;
  if (reader.pos != 0) {
    std::memmove(reader.block.data(), reader.block.data() + reader.pos, reader.end - reader.pos);
    stop -= reader.pos;
    reader.end -= reader.pos;
    reader.pos = 0;
  }
  // What follows the lines moves to the spare, which becomes the block.
  const size_t rest = reader.end - stop;
  lines.clear();
  lines.reserve(rest + reader.read_size + kTextPadding);
  std::memcpy(lines.data(), reader.block.data() + stop, rest + kTextPadding);
  lines.resize_down(rest);
  std::swap(lines, reader.block);
  reader.end = rest;
  std::memset(lines.data() + stop, 0, kTextPadding);
  lines.resize_down(stop);
  return ReadStatus::LINES;
}

TextWriter make_text_writer(ByteSink& sink, size_t block_size) {
  TextWriter writer;
  writer.sink = &sink;
  writer.block_size = std::max<size_t>(block_size, 1);
  // The block is drained between stretches of lines, each up to a read's
  // worth, which expansions can make twice as long: room for all of it
  // keeps the block from growing past its first size.
  writer.block.reserve(4 * writer.block_size);
  return writer;
}

bool drain_full_block(TextWriter& writer) {
  if (writer.block.size() >= writer.block_size) {
    if (!writer.failed && !writer.sink->write(writer.block.view())) {
      writer.failed = true;
    }
    writer.block.clear();
  }
  return !writer.failed;
}

bool finish_text(TextWriter& writer) {
  if (!writer.failed && !writer.block.empty() && !writer.sink->write(writer.block.view())) {
    writer.failed = true;
  }
  writer.block.clear();
  if (!writer.sink->finish()) {
    writer.failed = true;
  }
  return !writer.failed;
}

}  // namespace vodiv
