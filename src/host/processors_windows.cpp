#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <bitset>
#include <thread>

#include "host/processors.h"

namespace vodiv {

unsigned usable_processors() {
  // The mask covers the process's processor group, which holds at most 64.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) {
    const unsigned counted = std::thread::hardware_concurrency();
    return counted != 0 ? counted : 1;
  }
  return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
}

unsigned usable_processors(const std::string&, unsigned in_mask) {
  return in_mask;
}

// Windows has no cgroups; a job object's rate limit is not looked at.
unsigned processors_of_quota(std::string_view) {
  return 0;
}

}  // namespace vodiv
