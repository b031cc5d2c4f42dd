#pragma once

#include <string_view>

namespace vodiv {

// How many processors this process may run on: those its affinity mask
// allows, fewer when its control group's CPU quota gives less time than
// that. At least 1.
unsigned usable_processors();

// The processors that a cgroup v2 cpu.max text ("max 100000", "150000
// 100000") gives time for, rounded up; 0 when it sets no limit or cannot
// be read.
unsigned processors_of_quota(std::string_view cpu_max);

}  // namespace vodiv
