#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mml/result_code.h"

namespace vodiv {

// The tool's own texts are Japanese, as Shift_JIS bytes; the companions
// offer English beside them.
enum class MessageLanguage : uint8_t { JAPANESE, ENGLISH };

// A code's message.
std::string_view message_text(ResultCode code,
                              MessageLanguage language = MessageLanguage::JAPANESE);

// The tool's other texts, as Shift_JIS bytes.
std::string_view banner_text();
std::string_view usage_text();
std::string_view right_arrow();
std::string_view left_arrow();

// Written with its line break when memory runs out for a construct's tokens.
std::string_view out_of_memory_text();

// Written when the usage, the whole of a run's work, could not be written:
// "vodiv: write error: " and the system's reason (none for 0), a line break.
std::string lost_output_text(int error_number);

// The message line of an error header; code 204 names the whole-note count.
std::string error_text(ResultCode code, int whole_note_count,
                       MessageLanguage language = MessageLanguage::JAPANESE);

}  // namespace vodiv
