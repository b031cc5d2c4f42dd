/*
 * Checks two ways of counting processors: from the text of a quota, and from the affinity mask of
 * the thread that asks. The quota cases are pure text in and number out. The mask test reads the
 * mask it starts with, then narrows it inside short-lived threads and bounds the counts they give.
 */
#include "host/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string_view>
#include <thread>

namespace vodiv {
namespace {

TEST(Processors, QuotaGivesTheProcessorsItHasTimeFor) {
  // A part of a processor counts as a whole one: 150000 of 100000 is 1.5 and gives 2. Zero is the
  // answer for "max" and for text that gives no usable quota.
  const std::pair<std::string_view, unsigned> cases[] = {
      {"max 100000\n", 0},
      {"200000 100000\n", 2},
      {"150000 100000\n", 2},
      {"50000 100000\n", 1},
      {"100000 100000", 1},
      {"1600000 100000\n", 16},
      {"", 0},
      {"100000\n", 0},
      {"0 100000\n", 0},
      {"100000 0\n", 0},
      {"-1 100000\n", 0},
      {"12x 100000\n", 0},
  };
  for (const auto& [text, processors] : cases) {
    EXPECT_EQ(processors_of_quota(text), processors) << "'" << text << "'";
  }
}

// The mask is the calling thread's, so a thread of the test narrows its own
// and counts: as `taskset -c 0` or `taskset -c 0-1` would for the tool.
TEST(Processors, AreThoseOfTheAffinityMask) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const unsigned all = usable_processors();
  EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&allowed)));
  for (const int wanted : {1, 2}) {
    if (CPU_COUNT(&allowed) < wanted) {
      continue;
    }
    // Stays 0 if the mask cannot be set, which then fails the lower bound below.
    unsigned counted = 0;
    std::thread([&] {
      cpu_set_t chosen;
      CPU_ZERO(&chosen);
      for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
          CPU_SET(cpu, &chosen);
          ++taken;
        }
      }
      if (sched_setaffinity(0, sizeof chosen, &chosen) == 0) {
        counted = usable_processors();
      }
    }).join();
    EXPECT_GE(counted, 1u) << wanted;
    EXPECT_LE(counted, static_cast<unsigned>(wanted));
    EXPECT_LE(counted, all);
  }
}

}  // namespace
}  // namespace vodiv
