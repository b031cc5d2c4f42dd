#include "check/page_line.h"

#include <algorithm>

#include "check/markup.h"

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

  // The flag over byte `pos`, an error before a warning; null for none.
  // Bytes are asked for in rising order.
  const FlagMark* over(size_t pos) {
    for (; next_ < order_.size() && flags_[order_[next_]].start <= pos; ++next_) {
      active_.push_back(order_[next_]);
    }
    std::erase_if(active_, [&](size_t idx) { return flags_[idx].end <= pos; });
    const FlagMark* found = nullptr;
    for (const size_t idx : active_) {
      if (found == nullptr || (flags_[idx].error && !found->error)) {
        found = &flags_[idx];
      }
    }
    return found;
  }

 private:
  const std::vector<FlagMark>& flags_;
  std::vector<size_t> order_;
  size_t next_ = 0;
  std::vector<size_t> active_;
};

void append_flag_open(std::string& out, const FlagMark& flag) {
  out +=
      flag.error ? "<span class=\"flag error\" title=\"" : "<span class=\"flag warning\" title=\"";
  append_escaped(out, flag.title);
  out += "\">";
}

// The marks as they can be shown: within the line, and a flag that points
// between two bytes, or past the end, on the byte after it or the last one.
LineMarks within_line(std::string_view text, const LineMarks& given) {
  LineMarks marks = given;
  for (FlagMark& flag : marks.flags) {
    flag.start = std::min(flag.start, text.size());
    flag.end = std::min(flag.end, text.size());
    if (flag.end <= flag.start) {
      flag.start = flag.start < text.size() || flag.start == 0 ? flag.start : flag.start - 1;
      flag.end = std::min(flag.start + 1, text.size());
    }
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
    const FlagMark* flag = sweep.over(pos);
    if (flag == nullptr) {
      append_song_text(out, piece);
    } else {
      append_flag_open(out, *flag);
      append_song_text(out, piece);
      out += "</span>";
    }
  }
  if (open) {
    out += marks.constructs[next - 1].close;
  }
}

}  // namespace vodiv
