#pragma once

#include <cstddef>
#include <string_view>

#include "brace/brace.h"
#include "brace/brace_reader.h"
#include "scanner/line_walker.h"

namespace vodiv {

// Takes the walker's reading of one construct as the conversion does.
class OneConstruct {
 public:
  OneConstruct(const FileSettings& settings, const BraceTarget& target)
      : settings_(settings), target_(target) {}

  const FileSettings& settings() const { return settings_; }
  ResultCode code() const { return code_; }

  template <class Reading>
  Step construct(LineText& text, const Reading& reading) {
    size_t pos = reading.brace_pos;
    code_ = expand_brace(reading, text, pos, target_);
    return is_failure(code_) ? Step::END : Step::PAST;
  }

 private:
  const FileSettings& settings_;
  BraceTarget target_;
  ResultCode code_ = ResultCode::OK;
};

// The conversion's way in, for a line that is all the text there is: the
// line walker reads the construct at read_pos, holding its tokens in place
// and reading it again when it has more, and the conversion takes the
// reading. On a failure read_pos and output_line are left as they were.
inline ResultCode expand_line(std::string_view line, size_t& read_pos, OutputLine& output_line,
                              const FileSettings& settings, Diagnostics& diagnostics) {
  OneConstruct one(settings, BraceTarget{output_line, settings, diagnostics});
  LineText text{line};
  line_walk::take_construct(text, read_pos, one);
  return one.code();
}

}  // namespace vodiv
