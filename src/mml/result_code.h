#pragma once

#include <cstdint>

namespace vodiv {

// Every result the conversion can end with; the number is also the exit code.
enum class ResultCode : int16_t {
  OK = 0,
  WARNING = 101,
  NO_FILE_NAME = 102,
  SOURCE_NOT_OPENED = 103,
  OUTPUT_NOT_OPENED = 104,
  OUTPUT_NOT_WRITTEN = 105,
  SAME_FILE = 106,
  NO_MEMORY = 107,
  BAD_NOTE_IN_BRACE = 200,
  TOO_FEW_NOTES = 201,
  NO_COUNT_AFTER_SHARP = 202,
  NUMBER_OVER_255 = 203,
  COUNT_BELOW_1 = 204,
  FIELD_OVER_255 = 205,
  FIELD_BELOW_1 = 206,
  DELAY_TOO_LONG = 207,
  SPEED_TOO_SLOW = 208,
  RATE_TOO_LARGE = 209,
  SHARE_BELOW_1 = 210,
  BAD_HEX = 211,
};

// 0 and 101 let the work go on; every other code ends the conversion.
inline bool is_failure(ResultCode code) {
  return code != ResultCode::OK && code != ResultCode::WARNING;
}

// What a reading makes of a command or construct.
enum class Verdict : uint8_t {
  TAKEN,        // it sets what it sets, or converts
  PASSED_OVER,  // not the command: its bytes are ordinary text
  FAILS,        // it raises an error
};

inline int code_number(ResultCode code) {
  return static_cast<int>(code);
}

}  // namespace vodiv
