#pragma once

#include <string>
#include <string_view>

namespace vodiv {

// The transport's texts: a line on standard error for a message that could
// not be read, and the last one before the server gives up.
std::string skipped_message_text(std::string_view reason);
std::string_view no_content_length_text();
std::string_view bad_content_length_text();
std::string_view oversized_message_text();
std::string_view cut_off_message_text();
std::string_view malformed_header_text();
std::string_view unreadable_input_text();
std::string write_failed_text(std::string_view error);

}  // namespace vodiv
