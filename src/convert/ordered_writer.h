#pragma once

#include <cstdint>

#include "convert/chunk_ring.h"
#include "convert/chunk_workers.h"
#include "convert/parallel_file.h"
#include "host/console.h"
#include "host/text_file.h"
#include "mml/result_code.h"

namespace vodiv {

// Where the conversion stands; shared under the workshop's mutex.
struct Progress {
  bool text_ended = false;
  ReadStatus end_status = ReadStatus::END;
  bool stopped = false;  // an error, a failed write or the end of the text ended the conversion
  ResultCode result = ResultCode::OK;
};

// What the writer works with; it runs in a thread of its own.
struct OrderedWriter {
  Workshop& workshop;
  Progress& progress;
  ChunkRing& ring;
  TextWriter& intermediate;
  const Console& console;
  PredictionProbe* probe;
};

// Writes the chunks in file order, each checked against the true end of
// the one before: a wrong prediction is converted again here. Sets the
// result and stops the progress when done.
void write_in_order(const OrderedWriter& writer);

}  // namespace vodiv
