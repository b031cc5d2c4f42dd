#include "brace/explain.h"

#include "brace/note_list.h"
#include "brace/suffix.h"
#include "mml/count_notation.h"

namespace vodiv {

BraceExplanation explain_brace(std::string_view line, size_t brace_pos,
                               const FileSettings& settings) {
  BraceExplanation explanation;
  // Everything was reported when the construct was converted; this reading
  // only wants the figures.
  Diagnostics quiet;
  size_t body_end = 0;
  if (is_failure(read_brace_notes(line, brace_pos, settings.key_signature, explanation.notes,
                                  body_end, quiet))) {
    return explanation;
  }
  BraceSuffix& suffix = explanation.suffix;
  size_t end_pos = body_end + 1;
  if (is_failure(read_brace_suffix(line, brace_pos, end_pos, explanation.notes.continuous, settings,
                                   suffix, quiet))) {
    return explanation;
  }
  explanation.end_pos = end_pos;
  explanation.undotted_clocks = suffix.length_omitted
                                    ? settings.default_note_count
                                    : length_to_clocks(static_cast<int16_t>(suffix.written_number),
                                                       !suffix.sharp, settings.whole_note_count, 0)
                                          .value;
  if (!explanation.notes.continuous) {
    explanation.bend_mode = settings.bend_mode;
    explanation.bend = bend_figures(explanation.notes.start_pitch, explanation.notes.end_pitch,
                                    suffix.count, settings.bend_mode, suffix.delay, suffix.speed);
    explanation.expands = explanation.bend.rate >= 0 && explanation.bend.rate <= 127;
    return explanation;
  }
  // Trailing octave marks take no share, as in the conversion.
  const size_t sharing = explanation.notes.last_note_token + 1;
  explanation.sharing_tokens = sharing;
  explanation.split = split_count(suffix.count, sharing);
  if (explanation.split.base < 1) {
    return explanation;
  }
  ShareWalk walk = start_share_walk(explanation.split, sharing);
  for (size_t idx = 0; idx < sharing; ++idx) {
    explanation.shares.push_back(next_share(walk));
  }
  explanation.expands = true;
  return explanation;
}

}  // namespace vodiv
