#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diag/report.h"
#include "diag/result_code.h"

namespace vodiv {

struct KeySignature;

// How a part measures the distance of a pitch bend.
enum BendMode : uint8_t {
  BEND_SEMITONE = 0,  // 50 units a semitone
  BEND_PERIOD = 1,    // the difference of the tone periods
};

// The tokens are views into the source line; they live for one construct.
using NoteTokenList = std::vector<std::string_view>;

struct BraceNotes {
  NoteTokenList tokens;
  int8_t start_pitch = 0;
  int8_t end_pitch = 0;
  size_t note_count = 0;
  // Index of the token that holds the last note letter: the tokens after it
  // are trailing octave marks, written after the expansion.
  size_t last_note_token = 0;
  bool continuous = false;
};

struct BraceSuffix {
  uint8_t count = 0;
  int written_length = 4;
  size_t dots = 0;
  bool sharp = false;
  bool hex = false;
  bool length_omitted = false;
  uint8_t delay = 1;
  uint8_t speed = 1;
  bool delay_given = false;
  bool speed_given = false;
};

// Replaces the brace construct whose '{' stands at read_pos by plain MML.
// On 0 or 101 the expansion has been appended to output_line and read_pos
// stands after the construct; on any other code both are untouched and the
// diagnostic has been written.
ResultCode expand_brace(std::string_view line_start, size_t& read_pos, std::string& output_line,
                        const KeySignature& key_signature, std::string& digit_buffer,
                        uint8_t whole_note_count, uint8_t default_note_count, BendMode bend_mode,
                        uint64_t line_number, std::string_view base_name, const Console& console);

// The bend rate: -1 when the length leaves no room for one bend step.
int calc_bend_rate(int8_t start_pitch, int8_t end_pitch, uint8_t count, BendMode bend_mode,
                   uint8_t delay, uint8_t speed);

}  // namespace vodiv
