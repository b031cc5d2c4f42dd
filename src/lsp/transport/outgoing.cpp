/*
 * Counts held text, writes it until a write fails, then empties it.
 */
#include "lsp/transport/outgoing.h"

namespace vodiv {

void TextPieces::flush() {
  counted_ += held_.size();
  if (sink_ != nullptr && !failed_ && !held_.empty()) {
    failed_ = !sink_->write(held_);
  }
  held_.clear();
}

}  // namespace vodiv
