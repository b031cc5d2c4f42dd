#include "check/page_line.h"

#include <algorithm>

#include "check/markup.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// The flags that cover the stretch from one boundary to the next, found
// by one sweep over the flags in the order they start.
class FlagSweep {
 public:
  explicit FlagSweep(const std::vector<FlagMark>& flags) : flags_(flags) {
    order_.reserve(flags.size());
    for (size_t idx = 0; idx < flags.size(); ++idx) {
      order_.push_back(idx);
    }
    std::stable_sort(order_.begin(), order_.end(), [&](size_t left, size_t right) {
      return flags[left].start < flags[right].start;
    });
  }

  // The flags over byte `pos`, in the order they start; bytes are asked
  // for in rising order.
  const std::vector<size_t>& over(size_t pos) {
    for (; next_ < order_.size() && flags_[order_[next_]].start <= pos; ++next_) {
      active_.push_back(order_[next_]);
    }
    std::erase_if(active_, [&](size_t idx) { return flags_[idx].end <= pos; });
    return active_;
  }

 private:
  const std::vector<FlagMark>& flags_;
  std::vector<size_t> order_;
  size_t next_ = 0;
  std::vector<size_t> active_;
};

// The flag of a stretch: an error's if any flag over it is one, and the
// messages of all of them, a line each.
void append_flag_open(std::string& out, const std::vector<FlagMark>& flags,
                      const std::vector<size_t>& over) {
  const bool error =
      std::any_of(over.begin(), over.end(), [&](size_t idx) { return flags[idx].error; });
  out += error ? "<span class=\"flag error\" title=\"" : "<span class=\"flag warning\" title=\"";
  for (size_t idx = 0; idx < over.size(); ++idx) {
    out += idx == 0 ? "" : "&#10;";
    append_escaped(out, flags[over[idx]].title);
  }
  out += "\">";
}

// False when byte `pos` is the second of a double-byte character. Only a
// byte from 0x80 up can begin one, and none below 0x40 can end one, so the
// decoder is asked from the last such byte on.
bool starts_character(std::string_view text, size_t pos) {
  if (pos == 0 || pos >= text.size() || static_cast<unsigned char>(text[pos - 1]) < 0x80) {
    return true;
  }
  size_t from = pos - 1;
  while (from > 0 && static_cast<unsigned char>(text[from - 1]) >= 0x40) {
    --from;
  }
  return shift_jis_to_utf8_replacing(text.substr(from, pos - from)) +
             shift_jis_to_utf8_replacing(text.substr(pos, 1)) ==
         shift_jis_to_utf8_replacing(text.substr(from, pos + 1 - from));
}

// The marks as they can be shown: within the line, a flag that points
// between two bytes, or past the end, on the byte after it or the last one,
// and a flag that cuts a double-byte character widened to hold all of it.
LineMarks within_line(std::string_view text, const LineMarks& given) {
  LineMarks marks = given;
  for (FlagMark& flag : marks.flags) {
    flag.start = std::min(flag.start, text.size());
    flag.end = std::min(flag.end, text.size());
    if (flag.end <= flag.start) {
      flag.start = flag.start < text.size() || flag.start == 0 ? flag.start : flag.start - 1;
      flag.end = std::min(flag.start + 1, text.size());
    }
    flag.start -= starts_character(text, flag.start) ? 0 : 1;
    flag.end += starts_character(text, flag.end) ? 0 : 1;
  }
  return marks;
}

// Every byte at which a mark begins or ends, within the line.
std::vector<size_t> boundaries(std::string_view text, const LineMarks& marks) {
  std::vector<size_t> at = {0, text.size()};
  for (const ConstructMark& construct : marks.constructs) {
    at.push_back(std::min(construct.start, text.size()));
    at.push_back(std::min(construct.end, text.size()));
  }
  for (const FlagMark& flag : marks.flags) {
    at.push_back(std::min(flag.start, text.size()));
    at.push_back(std::min(flag.end, text.size()));
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

}  // namespace

void append_marked_line(std::string& out, std::string_view text, const LineMarks& given) {
  const LineMarks marks = within_line(text, given);
  const std::vector<size_t> at = boundaries(text, marks);
  FlagSweep sweep(marks.flags);
  size_t next = 0;  // the next construct to open
  bool open = false;
  for (size_t idx = 0; idx < at.size(); ++idx) {
    const size_t pos = at[idx];
    if (open && std::min(marks.constructs[next - 1].end, text.size()) == pos) {
      out += marks.constructs[next - 1].close;
      open = false;
    }
    if (idx + 1 == at.size()) {
      break;
    }
    if (next < marks.constructs.size() && marks.constructs[next].start == pos) {
      out += marks.constructs[next++].open;
      open = true;
    }
    const std::string_view piece = text.substr(pos, at[idx + 1] - pos);
    const std::vector<size_t>& over = sweep.over(pos);
    if (over.empty()) {
      append_song_text(out, piece);
    } else {
      append_flag_open(out, marks.flags, over);
      append_song_text(out, piece);
      out += "</span>";
    }
  }
  if (open) {
    out += marks.constructs[next - 1].close;
  }
}

}  // namespace vodiv
