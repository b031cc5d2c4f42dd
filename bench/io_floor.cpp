// The floor under the conversion: what vodiv does to read a source and
// write its intermediate file, with nothing converted.
//   io_floor SOURCE OUTPUT_BYTES
// makes the intermediate file beside SOURCE, as vodiv names it, OUTPUT_BYTES
// long: each piece of the source is copied into its output, stretched to
// its share of OUTPUT_BYTES. It takes the path vodiv takes for the source's
// size and the processors allowed: for a large source the mapped file cut
// into the same chunks at line feeds, as many threads as vodiv's workers,
// each chunk written at its place, one write at a time (vodiv's writer
// thread gathers the chunks placed into one write; the writing is serial
// either way, since a file takes one write at a time), the pages given back
// at the end; else 1 MiB reads and 1 MiB writes in one thread. The new file
// replaces the old by a rename, as vodiv's does. Prints nothing; exit 1 on
// a failure.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/convert_file.h"
#include "convert/parallel_file.h"
#include "host/byte_buffer.h"
#include "host/files.h"

namespace {

using vodiv::ByteBuffer;

// Copies `in` into `out`, stretched to `size` bytes by copying it again.
void stretch(std::string_view in, size_t size, ByteBuffer& out) {
  out.clear();
  char* at = out.room(size);
  size_t done = 0;
  while (done < size && !in.empty()) {
    const size_t count = std::min(in.size(), size - done);
    std::memcpy(at + done, in.data(), count);
    done += count;
  }
  std::memset(at + done, '\n', size - done);
  out.resize_down(size);
}

// The output's share of the source's bytes before `offset`.
uint64_t share(uint64_t offset, uint64_t in_size, uint64_t out_size) {
  return static_cast<uint64_t>(static_cast<long double>(out_size) * offset / in_size);
}

bool one_thread(vodiv::ByteSource& source, vodiv::ByteSink& sink, uint64_t in_size,
                uint64_t out_size) {
  constexpr size_t kBlock = 1 << 20;
  ByteBuffer in;
  ByteBuffer out;
  ByteBuffer piece;
  in.reserve(kBlock);
  out.reserve(4 * kBlock);
  uint64_t read = 0;
  for (;;) {
    const vodiv::ReadResult got = source.read(in.data(), kBlock);
    if (got.failed) {
      return false;
    }
    if (got.size == 0) {
      break;
    }
    const uint64_t size =
        share(read + got.size, in_size, out_size) - share(read, in_size, out_size);
    stretch(std::string_view(in.data(), got.size), size, piece);
    out.append(piece.view());
    read += got.size;
    if (out.size() >= kBlock) {
      if (!sink.write(out.view())) {
        return false;
      }
      out.clear();
    }
  }
  return out.empty() || sink.write(out.view());
}

struct Piece {
  size_t begin = 0;
  size_t end = 0;
};

// The chunks, cut as vodiv's reader cuts them: at the first line feed at or
// past chunk_size bytes.
std::vector<Piece> cut(std::string_view bytes, size_t chunk_size) {
  std::vector<Piece> pieces;
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.size();
    if (bytes.size() - from > chunk_size) {
      const size_t search = from + chunk_size - 1;
      const void* feed = std::memchr(bytes.data() + search, '\n', bytes.size() - search);
      if (feed != nullptr) {
        end = static_cast<size_t>(static_cast<const char*>(feed) - bytes.data()) + 1;
      }
    }
    pieces.push_back({from, end});
    from = end;
  }
  return pieces;
}

bool threads(vodiv::SourceView& view, vodiv::ByteSink& sink, const vodiv::ParallelPlan& plan,
             uint64_t out_size) {
  const std::string_view bytes = view.bytes();
  const std::vector<Piece> pieces = cut(bytes, plan.chunk_size);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex writing;
  auto work = [&] {
    ByteBuffer out;
    for (size_t i = next++; i < pieces.size(); i = next++) {
      const Piece& piece = pieces[i];
      const uint64_t place = share(piece.begin, bytes.size(), out_size);
      stretch(bytes.substr(piece.begin, piece.end - piece.begin),
              share(piece.end, bytes.size(), out_size) - place, out);
      const std::string_view bytes_out = out.view();
      // One write at a time, as vodiv writes, so that no thread spins on
      // the file's lock.
      const std::lock_guard<std::mutex> lock(writing);
      if (!sink.write_at(place, std::span<const std::string_view>(&bytes_out, 1))) {
        failed = true;
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::max(plan.workers, plan.workers_on_view); ++i) {
    workers.emplace_back(work);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  view.done_before(bytes.size());
  return !failed && !view.failed();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: io_floor SOURCE OUTPUT_BYTES\n");
    return 2;
  }
  const std::string path = argv[1];
  const uint64_t out_size = std::strtoull(argv[2], nullptr, 10);
  vodiv::ConversionNames names;
  vodiv::SourceFile source;
  if (vodiv::open_conversion(path, names, source) != vodiv::ResultCode::OK || source.size == 0) {
    std::fprintf(stderr, "io_floor: cannot read %s\n", path.c_str());
    return 1;
  }
  vodiv::OutputFile output = vodiv::create_output_file(names.output, source.identity);
  if (output.status != vodiv::OutputStatus::OPENED) {
    std::fprintf(stderr, "io_floor: cannot write %s\n", names.output.c_str());
    return 1;
  }
  const vodiv::ParallelPlan plan = vodiv::plan_conversion_here(source.size);
  std::unique_ptr<vodiv::SourceView> view;
  if (plan.workers != 0) {
    view = source.bytes->view_whole();
  }
  const bool written = view != nullptr && output.bytes->writes_at_places()
                           ? threads(*view, *output.bytes, plan, out_size)
                           : one_thread(*source.bytes, *output.bytes, source.size, out_size);
  if (!written || !output.bytes->finish() ||
      vodiv::put_output_in_place(output) != vodiv::PlaceStatus::PLACED) {
    std::fprintf(stderr, "io_floor: the copy failed\n");
    return 1;
  }
  return 0;
}
