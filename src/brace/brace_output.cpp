#include "brace/brace_output.h"

namespace vodiv {

namespace {

// The octave marks after the last note, which keep their place at the end.
std::string_view trailing_tokens(const BraceNotes& notes) {
  const size_t first = notes.last_note_token + 1;
  if (first >= notes.tokens.size()) {
    return {};
  }
  const std::string_view last = notes.tokens[notes.tokens.size() - 1];
  const char* begin = notes.tokens[first].data();
  return {begin, static_cast<size_t>(last.data() + last.size() - begin)};
}

}  // namespace

ShareSplit split_count(size_t count, size_t tokens) {
  ShareSplit split;
  split.base = count / tokens;
  const size_t remainder = count % tokens;
  split.remainder = remainder;
  split.odd_count = remainder;
  split.odd_share = split.base + 1;
  split.usual_share = split.base;
  if (remainder > tokens - remainder) {
    split.odd_count = tokens - remainder;
    split.odd_share = split.base;
    split.usual_share = split.base + 1;
  }
  split.single = split.odd_count == 1;
  split.spacing = split.odd_count == 0 ? 0 : (tokens / split.odd_count) / 2 + 1;
  return split;
}

ResultCode write_bend(std::string_view line, size_t brace_pos, size_t end_pos,
                      const BraceNotes& notes, const BraceSuffix& suffix, BendMode bend_mode,
                      OutputLine& output_line, Diagnostics& diagnostics) {
  const int rate = calc_bend_rate(notes.start_pitch, notes.end_pitch, suffix.count, bend_mode,
                                  suffix.delay, suffix.speed);
  if (rate < 0) {
    const size_t through = end_pos < line.size() ? end_pos + 1 : end_pos;
    report_source_error(
        diagnostics,
        SourceError{ResultCode::DELAY_TOO_LONG, line.substr(0, through), PointerForm::LEFT,
                    line.substr(through), brace_pos, through, std::max(through, end_pos), 0});
    return ResultCode::DELAY_TOO_LONG;
  }
  if (rate > 127) {
    report_source_error(
        diagnostics,
        SourceError{ResultCode::RATE_TOO_LARGE, line.substr(0, end_pos), PointerForm::LEFT,
                    line.substr(end_pos), brace_pos, end_pos, end_pos, 0});
    return ResultCode::RATE_TOO_LARGE;
  }
  const std::string_view trailing = trailing_tokens(notes);
  char* at =
      output_line.block.room(bend_room(notes.tokens[0], notes.tokens[1], trailing, suffix.dots));
  output_line.block.commit_to(
      put_bend(at, notes.tokens[0], notes.tokens[1], trailing, suffix, rate));
  return ResultCode::OK;
}

ResultCode write_continuous(std::string_view line, size_t brace_pos, size_t end_pos,
                            const BraceNotes& notes, const BraceSuffix& suffix,
                            OutputLine& output_line, Diagnostics& diagnostics) {
  // Only the tokens up to the last note take a share.
  const size_t count = notes.last_note_token + 1;
  const ShareSplit split = split_count(suffix.count, count);
  if (split.base < 1) {
    report_source_error(diagnostics, SourceError{ResultCode::SHARE_BELOW_1, line.substr(0, end_pos),
                                                 PointerForm::LEFT, line.substr(end_pos), brace_pos,
                                                 end_pos, end_pos, 0});
    return ResultCode::SHARE_BELOW_1;
  }
  const std::string_view trailing = trailing_tokens(notes);
  size_t room = trailing.size() + count * (1 + kNumberRoom);
  for (size_t idx = 0; idx < count; ++idx) {
    room += notes.tokens[idx].size();
  }
  char* at = output_line.block.room(room);
  output_line.block.commit_to(put_continuous(at, notes.tokens, count, split, trailing));
  return ResultCode::OK;
}

}  // namespace vodiv
