#include "brace/explain.h"

#include "brace/brace_reader.h"
#include "mml/count_notation.h"

namespace vodiv {

BraceExplanation explain_brace(std::string_view line, size_t brace_pos,
                               const FileSettings& settings) {
  BraceExplanation explanation;
  const BraceReading reading = read_brace(line, brace_pos, &settings);
  explanation.notes = reading.notes;
  explanation.suffix = reading.suffix;
  // Only a construct whose suffix could be read has figures to explain.
  if (reading.end_pos == 0) {
    return explanation;
  }
  const BraceSuffix& suffix = explanation.suffix;
  const size_t end_pos = reading.end_pos;
  explanation.end_pos = end_pos;
  explanation.undotted_clocks = suffix.length_omitted
                                    ? settings.default_note_count
                                    : length_to_clocks(static_cast<int16_t>(suffix.written_number),
                                                       !suffix.sharp, settings.whole_note_count, 0)
                                          .value;
  // A reading that read its whole suffix fails only for the rate or the
  // shares, so its verdict is whether the figures below expand.
  explanation.expands = reading.verdict() == Verdict::TAKEN;
  if (!explanation.notes.continuous) {
    explanation.bend_mode = settings.bend_mode;
    explanation.bend =
        bend_figures(BendRequest{explanation.notes.start_pitch, explanation.notes.end_pitch,
                                 suffix.count, settings.bend_mode, suffix.delay, suffix.speed});
    return explanation;
  }
  // Trailing octave marks take no share, as in the conversion.
  const size_t sharing = explanation.notes.last_note_token + 1;
  explanation.sharing_tokens = sharing;
  explanation.split = split_count(suffix.count, sharing);
  if (!explanation.expands) {
    return explanation;
  }
  ShareWalk walk = start_share_walk(explanation.split, sharing);
  for (size_t idx = 0; idx < sharing; ++idx) {
    explanation.shares.push_back(next_share(walk));
  }
  return explanation;
}

}  // namespace vodiv
