// Converts a source in process on the parallel path and prints what became
// of its chunks, so that a run shows when the path stops being parallel:
//   parallel_counts SOURCE [WORKERS [CHUNK_KIB]]
// prints one line of counts: chunks read, chunks converted again by the
// writer, the most chunks held at once, the most converted at once, and the
// wall and CPU time and context switches of the conversion. Without
// WORKERS the plan is the tool's own for the processors of this machine.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/parallel_file.h"
#include "host/byte_io.h"
#include "host/text_file.h"
#include "support/byte_doubles.h"

namespace {

class CountingProbe final : public vodiv::ParallelProbe {
 public:
  void read(uint64_t, size_t held) override {
    ++chunks;
    raise(most_held, held);
  }
  void converting(uint64_t) override { raise(most_converting, ++converting_now); }
  void converted(uint64_t) override { --converting_now; }
  void reconverted(uint64_t) override { ++reconversions; }

  std::atomic<size_t> chunks{0};
  std::atomic<size_t> reconversions{0};
  std::atomic<size_t> most_held{0};
  std::atomic<size_t> most_converting{0};

 private:
  static void raise(std::atomic<size_t>& most, size_t value) {
    size_t seen = most.load();
    while (value > seen && !most.compare_exchange_weak(seen, value)) {
    }
  }
  std::atomic<size_t> converting_now{0};
};

double cpu_ms(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: parallel_counts SOURCE [WORKERS [CHUNK_KIB]]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  vodiv::ParallelPlan plan = vodiv::plan_conversion_here(bytes.size());
  if (argc >= 3) {
    plan = vodiv::plan_conversion(bytes.size(), static_cast<unsigned>(std::atoi(argv[2])));
  }
  if (argc == 4) {
    plan.chunk_size = static_cast<size_t>(std::atol(argv[3])) << 10;
  }
  CountingProbe probe;
  plan.probe = &probe;
  vodiv::StringSource source(bytes);
  vodiv::DiscardSink sink;
  vodiv::TextReader reader = vodiv::make_text_reader(source);
  vodiv::TextWriter writer = vodiv::make_text_writer(sink);
  const vodiv::Console console{nullptr, vodiv::Charset::SHIFT_JIS};
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  const vodiv::ResultCode code =
      vodiv::preprocess_file_in_parallel(reader, writer, "BENCH.MML", console, plan);
  const auto end = std::chrono::steady_clock::now();
  getrusage(RUSAGE_SELF, &after);
  std::printf(
      "workers %u chunk_kib %zu chunks %zu reconverted %zu most_held %zu most_converting %zu "
      "wall_ms %.1f cpu_ms %.1f switches %ld result %d\n",
      plan.workers, plan.chunk_size >> 10, probe.chunks.load(), probe.reconversions.load(),
      probe.most_held.load(), probe.most_converting.load(),
      std::chrono::duration<double, std::milli>(end - start).count(),
      cpu_ms(after) - cpu_ms(before),
      (after.ru_nvcsw + after.ru_nivcsw) - (before.ru_nvcsw + before.ru_nivcsw),
      static_cast<int>(code));
  return code == vodiv::ResultCode::OK ? 0 : 1;
}
