#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <thread>

#include "host/processors.h"

namespace vodiv {

namespace {

// The whole of a small file of the system's, or "". Read with the system's
// own calls: the stream library would cost every run its start-up.
std::string file_text(const std::string& path) {
  std::string text;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return text;
  }
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0 && text.size() < (1 << 20)) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  return text;
}

// The lines of a text, each without its line feed, one per call; false at the end.
bool next_line(std::string_view& text, std::string_view& line) {
  if (text.empty()) {
    return false;
  }
  const size_t end = std::min(text.find('\n'), text.size());
  line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return true;
}

unsigned processors_in_mask() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) {
    // More processors than the set holds, or no such call.
    return std::max(std::thread::hardware_concurrency(), 1u);
  }
  return static_cast<unsigned>(std::max(CPU_COUNT(&mask), 1));
}

// Where the unified (v2) hierarchy is mounted, or "". Each line of the
// mount table is the device, the mount point, the type and more, split by
// spaces; a space inside a mount point is written as \040.
std::string cgroup2_mount(const std::string& root) {
  const std::string mounts = file_text(root + "/proc/self/mounts");
  std::string_view text = mounts;
  std::string_view line;
  while (next_line(text, line)) {
    const size_t point = line.find(' ');
    const size_t type = line.find(' ', point + 1);
    if (point != std::string_view::npos && type != std::string_view::npos &&
        line.substr(type + 1).starts_with("cgroup2 ")) {
      return std::string(line.substr(point + 1, type - point - 1));
    }
  }
  return "";
}

// This process's group in the unified hierarchy ("/" or "/a/b"), or "".
std::string cgroup2_group(const std::string& root) {
  const std::string membership = file_text(root + "/proc/self/cgroup");
  std::string_view text = membership;
  std::string_view line;
  while (next_line(text, line)) {
    if (line.starts_with("0::/")) {
      return std::string(line.substr(3));
    }
  }
  return "";
}

// The smallest quota of this process's control group and those above it,
// which all bind it; 0 when none sets one.
unsigned processors_of_cgroup(const std::string& root) {
  const std::string mount = cgroup2_mount(root);
  std::string group = cgroup2_group(root);
  if (mount.empty() || group.empty()) {
    return 0;
  }
  unsigned least = 0;
  for (;;) {
    const unsigned quota = processors_of_quota(file_text(root + mount + group + "/cpu.max"));
    if (quota != 0 && (least == 0 || quota < least)) {
      least = quota;
    }
    if (group.size() <= 1) {
      return least;
    }
    group.resize(std::max<size_t>(group.rfind('/'), 1));
  }
}

}  // namespace

unsigned processors_of_quota(std::string_view cpu_max) {
  const size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) {
    return 0;
  }
  const std::string_view quota_text = cpu_max.substr(0, space);
  const std::string_view period_text = cpu_max.substr(space + 1);
  unsigned long long quota = 0;
  unsigned long long period = 0;
  const auto quota_read = std::from_chars(quota_text.begin(), quota_text.end(), quota);
  const auto period_read = std::from_chars(period_text.begin(), period_text.end(), period);
  if (quota_read.ec != std::errc() || quota_read.ptr != quota_text.end() ||
      period_read.ec != std::errc() || period == 0 || quota == 0) {
    return 0;
  }
  const unsigned long long processors = (quota + period - 1) / period;
  return static_cast<unsigned>(std::min<unsigned long long>(processors, 1u << 16));
}

unsigned usable_processors(const std::string& root, unsigned in_mask) {
  const unsigned by_quota = processors_of_cgroup(root);
  return by_quota != 0 ? std::min(in_mask, by_quota) : in_mask;
}

unsigned usable_processors() {
  return usable_processors("", processors_in_mask());
}

}  // namespace vodiv
