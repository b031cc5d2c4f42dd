#include "host/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/work_files.h"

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

// A tree of the system's files as a control group sees them: the mount
// table, this process's group and each group's quota, under a root of the
// test's own.
struct CgroupTree {
  const char* name;
  std::string mounts;
  std::string membership;
  std::vector<std::pair<std::string, std::string>> quotas;  // group, cpu.max
  unsigned in_mask;
  unsigned usable;
};

const std::string kCgroupMount = "cgroup2 /sys/fs/cgroup cgroup2 rw,nosuid 0 0\n";
const std::string kMounts = "proc /proc proc rw 0 0\n" + kCgroupMount;
const std::string kChild = "0::/parent/child\n";

// Every group on the way to the root binds the process, and the mask binds
// it too: the least of them wins.
TEST(Processors, AreTheLeastOfTheMaskAndEveryQuotaOnThePath) {
  const std::vector<CgroupTree> trees = {
      {"parent 4, child 2",
       kMounts,
       kChild,
       {{"parent", "400000 100000\n"}, {"parent/child", "200000 100000\n"}},
       8,
       2},
      {"parent 2, child 4",
       kMounts,
       kChild,
       {{"parent", "200000 100000\n"}, {"parent/child", "400000 100000\n"}},
       8,
       2},
      {"mask 1, quota 4", kMounts, kChild, {{"parent/child", "400000 100000\n"}}, 1, 1},
      {"the root group's quota", kMounts, kChild, {{"", "300000 100000\n"}}, 8, 3},
      {"no quota anywhere", kMounts, kChild, {{"parent", "max 100000\n"}}, 6, 6},
      {"a malformed quota", kMounts, kChild, {{"parent/child", "lots 100000\n"}}, 6, 6},
      {"no unified hierarchy mounted",
       "proc /proc proc rw 0 0\n",
       kChild,
       {{"parent/child", "100000 100000\n"}},
       6,
       6},
      {"a group of the old hierarchy only",
       kMounts,
       "1:cpu:/parent/child\n",
       {{"parent/child", "100000 100000\n"}},
       6,
       6},
  };
  const std::filesystem::path root = make_scratch_directory("vodiv-cgroup");
  ASSERT_FALSE(root.empty());
  for (const CgroupTree& tree : trees) {
    SCOPED_TRACE(tree.name);
    std::filesystem::remove_all(root / "proc");
    std::filesystem::remove_all(root / "sys");
    std::filesystem::create_directories(root / "proc" / "self");
    write_file(root / "proc" / "self" / "mounts", tree.mounts);
    write_file(root / "proc" / "self" / "cgroup", tree.membership);
    for (const auto& [group, quota] : tree.quotas) {
      const std::filesystem::path folder = root / "sys" / "fs" / "cgroup" / group;
      std::filesystem::create_directories(folder);
      write_file(folder / "cpu.max", quota);
    }
    EXPECT_EQ(usable_processors(root.string(), tree.in_mask), tree.usable);
  }
  remove_scratch_directory(root);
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
