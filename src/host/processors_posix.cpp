#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/processors.h"

namespace vodiv {

namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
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

// Where the unified (v2) hierarchy is mounted, or "".
std::string cgroup2_mount() {
  std::istringstream mounts(file_text("/proc/self/mounts"));
  std::string device;
  std::string point;
  std::string type;
  std::string rest;
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    if (type == "cgroup2") {
      return point;
    }
  }
  return "";
}

// This process's group in the unified hierarchy ("/" or "/a/b"), or "".
std::string cgroup2_group() {
  std::istringstream membership(file_text("/proc/self/cgroup"));
  std::string line;
  while (std::getline(membership, line)) {
    if (line.starts_with("0::/")) {
      return line.substr(3);
    }
  }
  return "";
}

// The smallest quota of this process's control group and those above it,
// which all bind it; 0 when none sets one.
unsigned processors_of_cgroup() {
  const std::string mount = cgroup2_mount();
  std::string group = cgroup2_group();
  if (mount.empty() || group.empty()) {
    return 0;
  }
  unsigned least = 0;
  for (;;) {
    const unsigned quota = processors_of_quota(file_text(mount + group + "/cpu.max"));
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

unsigned usable_processors() {
  const unsigned in_mask = processors_in_mask();
  const unsigned by_quota = processors_of_cgroup();
  return by_quota != 0 ? std::min(in_mask, by_quota) : in_mask;
}

}  // namespace vodiv
