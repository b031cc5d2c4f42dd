#include "brace/suffix_limits.h"

#include <cstdint>

#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

namespace {

// Lengths and fields are 8-bit: the reader takes nothing above this.
constexpr int kLargestValue = 255;

// Every value from 1 up for which `fits` holds. The rate only grows or only
// shrinks as one field grows, and so do the shares, so the values form one
// run.
template <class Fits>
FieldRange values_that_fit(Fits fits) {
  FieldRange range;
  for (int value = 1; value <= kLargestValue; ++value) {
    if (!fits(value)) {
      continue;
    }
    if (range.empty()) {
      range.low = value;
    }
    range.high = value;
  }
  return range;
}

// The reader's own checks of a delay and a speed are the cases in which the
// rate finds no room for a step, so the rate alone decides.
bool rate_fits(const BendRequest& bend) {
  return rate_fault(calc_bend_rate(bend)) == ResultCode::OK;
}

// The fields where the reader found them: the length through its dots, and
// each comma field from after its comma to its last digit. A field not
// written stands empty at the suffix's end.
void set_fields(const SuffixSpans& spans, SuffixLimits& limits) {
  limits.length.start = spans.length.start;
  limits.length.end = spans.length.end;
  limits.length.written = spans.length.end > spans.length.start;
  SuffixField* const fields[] = {&limits.delay, &limits.speed};
  for (size_t idx = 0; idx < 2; ++idx) {
    SuffixField& field = *fields[idx];
    field.written = idx < spans.commas;
    const FieldSpan span =
        field.written ? spans.fields[idx] : FieldSpan{limits.end_pos, limits.end_pos};
    field.start = span.start;
    field.end = span.end;
  }
}

void bend_limits(const BraceReading& reading, const FileSettings& settings, SuffixLimits& limits) {
  const BendRequest now{reading.notes.start_pitch,
                        reading.notes.end_pitch,
                        static_cast<uint8_t>(limits.length.value),
                        settings.bend_mode,
                        static_cast<uint8_t>(limits.delay.value),
                        static_cast<uint8_t>(limits.speed.value)};
  limits.length.allowed = values_that_fit([now](int count) {
    BendRequest bend = now;
    bend.count = static_cast<uint8_t>(count);
    return rate_fits(bend);
  });
  if (limits.length.value == 0) {
    return;
  }
  limits.rate = calc_bend_rate(now);
  limits.delay.allowed = values_that_fit([now](int delay) {
    BendRequest bend = now;
    bend.delay = static_cast<uint8_t>(delay);
    return rate_fits(bend);
  });
  limits.speed.allowed = values_that_fit([now](int speed) {
    BendRequest bend = now;
    bend.speed = static_cast<uint8_t>(speed);
    return rate_fits(bend);
  });
}

}  // namespace

SuffixLimits suffix_limits(std::string_view line, size_t brace_pos, const FileSettings& settings) {
  SuffixLimits limits;
  limits.brace_pos = brace_pos;
  // The bytes alone give every field, even those after one that fails with
  // these settings; the settings give the clocks and the pitches.
  const auto bytes = read_brace<NoteTokenList, SuffixSpans>(line, brace_pos, nullptr);
  if (bytes.failed) {
    return limits;
  }
  const BraceReading reading = read_brace(line, brace_pos, &settings);
  limits.readable = true;
  limits.continuous = bytes.notes.continuous;
  limits.body_end = bytes.body_end;
  limits.end_pos = bytes.end_pos;
  set_fields(bytes.fields, limits);
  limits.length.value = reading.suffix.count;  // set only once the length converts
  limits.delay.value = bytes.suffix.delay;
  limits.speed.value = bytes.suffix.speed;
  if (!limits.continuous) {
    bend_limits(reading, settings, limits);
    return limits;
  }
  limits.sharing = bytes.notes.last_note_token + 1;
  limits.length.allowed = values_that_fit(
      [&limits](int count) { return shares_fit(static_cast<size_t>(count), limits.sharing); });
  return limits;
}

}  // namespace vodiv
