#pragma once

#include "convert/chunk_workers.h"
#include "host/console.h"
#include "host/text_file.h"

namespace vodiv {

// What the writer works with; it runs in a thread of its own.
struct OrderedWriter {
  Workshop& workshop;
  TextWriter& intermediate;
  const Console& console;
};

// Writes the chunks in file order, each checked against the true end of
// the one before: a wrong prediction is converted again here. Sets the
// result and stops the conversion when done. Takes an OrderedWriter.
void write_in_order(void* writer);

}  // namespace vodiv
