#include "host/mapping_posix.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "host/signals.h"

namespace vodiv {

namespace {

// The one mapping that a bus error may be met in, for the handler, which
// can learn of it only through an object of static storage.
struct Guarded {
  std::atomic<char*> begin{nullptr};
  std::atomic<char*> end{nullptr};  // of the pages the file is mapped on
  std::atomic<bool> failed{false};
  size_t page = 4096;
  struct sigaction previous = {};
};
Guarded guarded;

static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

// A page of the mapping that the file no longer has behind it: from there
// to the end, zeros take the file's place, so the access and every later
// one go through, and the view has failed. Any other bus error is left to
// what handled it before, met again on return.
void on_bus_error(int number, siginfo_t* info, void* /*context*/) {
  char* at = static_cast<char*>(info->si_addr);
  char* const begin = guarded.begin.load();
  char* const end = guarded.end.load();
  if (begin != nullptr && at >= begin && at < end) {
    char* page = begin + (static_cast<size_t>(at - begin) & ~(guarded.page - 1));
    const int saved = errno;
    const void* zeros = mmap(page, static_cast<size_t>(end - page), PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = saved;
    if (zeros != MAP_FAILED) {
      guarded.failed.store(true);
      return;
    }
  }
  sigaction(number, &guarded.previous, nullptr);
}

size_t rounded_up(size_t size, size_t page) {
  return (size + page - 1) & ~(page - 1);
}

class MappedFile final : public SourceView {
 public:
  MappedFile(char* area, size_t area_size, size_t size)
      : area_(area), area_size_(area_size), size_(size) {}
  ~MappedFile() override {
    munmap(area_, area_size_);
    guarded.end.store(nullptr);
    guarded.begin.store(nullptr);
    sigaction(SIGBUS, &guarded.previous, nullptr);
    guarded.failed.store(false);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const override { return {area_, size_}; }
  bool failed() const override { return guarded.failed.load(); }

  // Pages read are the process's memory until given back, so a large file
  // would otherwise be held whole.
  void done_before(uint64_t offset) override {
    const size_t end = static_cast<size_t>(offset) & ~(guarded.page - 1);
    if (end > released_) {
      madvise(area_ + released_, end - released_, MADV_DONTNEED);
      released_ = end;
    }
  }

 private:
  char* area_;
  size_t area_size_;
  size_t size_;
  size_t released_ = 0;
};

// Reserves the pages for the file and one more of zeros after them, where
// the padding may be read whatever the file's size, then maps the file on
// the first of them.
char* map_with_padding(int descriptor, size_t size, size_t area_size) {
  void* area = mmap(nullptr, area_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) {
    return nullptr;
  }
  if (mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, descriptor, 0) == MAP_FAILED) {
    munmap(area, area_size);
    return nullptr;
  }
  return static_cast<char*>(area);
}

}  // namespace

std::unique_ptr<SourceView> map_whole_file(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    return nullptr;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || (page & (page - 1)) != 0) {
    return nullptr;
  }
  char* expected = nullptr;
  char* const taken = reinterpret_cast<char*>(&guarded);  // marks the slot as taken
  if (!guarded.begin.compare_exchange_strong(expected, taken)) {
    return nullptr;
  }
  guarded.page = static_cast<size_t>(page);
  guarded.failed.store(false);
  const size_t mapped = rounded_up(size, guarded.page);
  char* area = map_with_padding(descriptor, size, mapped + guarded.page);
  struct sigaction action = {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  if (area == nullptr || sigaction(SIGBUS, &action, &guarded.previous) != 0) {
    if (area != nullptr) {
      munmap(area, mapped + guarded.page);
    }
    guarded.begin.store(nullptr);
    return nullptr;
  }
  guarded.end.store(area + mapped);
  guarded.begin.store(area);
  return std::make_unique<MappedFile>(area, mapped + guarded.page, size);
}

bool write_all_at(int descriptor, uint64_t offset, std::span<const std::string_view> pieces,
                  bool stop_when_interrupted) {
  constexpr size_t kMostPieces = 64;  // well under any system's IOV_MAX
  iovec vectors[kMostPieces];
  size_t next = 0;  // the first piece not yet in vectors
  while (next < pieces.size()) {
    size_t count = 0;
    for (; next < pieces.size() && count < kMostPieces; ++next) {
      if (!pieces[next].empty()) {
        vectors[count++] = {const_cast<char*>(pieces[next].data()), pieces[next].size()};
      }
    }
    iovec* at = vectors;
    while (count > 0) {
      if (stop_when_interrupted && interrupted()) {
        return false;
      }
      const ssize_t written =
          pwritev(descriptor, at, static_cast<int>(count), static_cast<off_t>(offset));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return false;
      }
      offset += static_cast<uint64_t>(written);
      // A short write goes on from the byte after the last one written.
      for (size_t left = static_cast<size_t>(written); left > 0;) {
        const size_t taken = std::min(left, at->iov_len);
        at->iov_base = static_cast<char*>(at->iov_base) + taken;
        at->iov_len -= taken;
        left -= taken;
        if (at->iov_len == 0) {
          ++at;
          --count;
        }
      }
    }
  }
  return true;
}

}  // namespace vodiv
