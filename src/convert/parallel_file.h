#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/console.h"
#include "host/text_file.h"
#include "mml/result_code.h"
#include "scanner/scanner.h"

namespace vodiv {

// A seam for tests and the bench: hears what becomes of each chunk, by its
// place in the file, and may spoil a chunk's predicted starting state and
// line number. Called from every thread, never two calls for one chunk at
// once.
class ParallelProbe {
 public:
  virtual ~ParallelProbe() = default;
  // A chunk read, with the chunks now held (read and not yet written).
  virtual void read(uint64_t /*chunk*/, size_t /*chunks_held*/) {}
  virtual void predicted(uint64_t /*chunk*/, CarriedState& /*entry*/, uint64_t& /*first_line*/) {}
  // Around each conversion of a chunk, by a worker or by the writer.
  virtual void converting(uint64_t /*chunk*/) {}
  virtual void converted(uint64_t /*chunk*/) {}
  // Converted again by the writer, because its start was not the one the
  // chunk before it ended with.
  virtual void reconverted(uint64_t /*chunk*/) {}
};

// How a large source is split and converted by several threads.
struct ParallelPlan {
  size_t chunk_size = 0;        // whole lines of at least this many bytes make a chunk
  unsigned workers = 0;         // threads that convert chunks; 0 converts in one thread
  size_t chunks_in_flight = 0;  // chunks held at once, which bounds the memory
  ParallelProbe* probe = nullptr;
  // Those for a source seen whole in place, whose reading only cuts it at
  // line feeds and leaves its core to them; 0 for as many as `workers`.
  unsigned workers_on_view = 0;
};

// The plan for a source of the given size: small songs keep the one-thread
// conversion, large ones use every core up to a fixed cap.
ParallelPlan plan_conversion(uint64_t source_size, unsigned cores);

// The same for the cores of this machine, which are only counted for a
// source large enough to need them: counting them costs a small song time.
ParallelPlan plan_conversion_here(uint64_t source_size);

// preprocess_file with the source split at line feeds into chunks that
// threads convert at once. A source that can be seen whole in place (a
// mapped file) is not copied: the chunks are its own bytes, and a source
// that loses bytes meanwhile is a failed read. An output that takes bytes
// at places gets each chunk there as soon as the chunks before it are
// placed. The result, the intermediate text and every byte written to the
// console are those of preprocess_file. Nothing but the plan decides the
// path; with no workers this is preprocess_file. Where the memory of the
// chunks in flight or any of the threads cannot be had before anything is
// read, half the workers are tried, down to none, which is
// preprocess_file. Memory that cannot be had later, in any thread, is
// std::bad_alloc here, once every thread has stopped.
ResultCode preprocess_file_in_parallel(TextReader& source, TextWriter& intermediate,
                                       std::string_view base_name, const Console& console,
                                       const ParallelPlan& plan);

}  // namespace vodiv
