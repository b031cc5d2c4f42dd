#pragma once

#include <string>
#include <string_view>

namespace vodiv {

// How many processors this process may run on: those its affinity mask
// allows, fewer when its control group's CPU quota gives less time than
// that. At least 1.
unsigned usable_processors();

// The same for a mask of `in_mask` processors, with the system's files
// (/proc/self/mounts, /proc/self/cgroup, the groups' cpu.max) read under
// `root` ("" for the system's own), so that a test may lay out its own.
// Where the system has no control groups, the mask alone.
unsigned usable_processors(const std::string& root, unsigned in_mask);

// The processors that a cgroup v2 cpu.max text ("max 100000", "150000
// 100000") gives time for, rounded up; 0 when it sets no limit or cannot
// be read.
unsigned processors_of_quota(std::string_view cpu_max);

}  // namespace vodiv
