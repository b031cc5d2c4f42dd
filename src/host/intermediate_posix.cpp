// How the intermediate file is made, put in place and deleted: a new file
// beside it that replaces it whole, or, where nothing may replace it, the
// text copied over it once finished.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "host/descriptor_posix.h"
#include "host/files.h"

namespace vodiv {

namespace {

constexpr unsigned kAttempts = 64;

// What lies at the intermediate file's path.
enum class Found : uint8_t { NOTHING, REGULAR_FILE, DEVICE, SOURCE, OTHER };

Found what_is_there(int descriptor, const FileIdentity& source) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) {
    return Found::OTHER;
  }
  if (S_ISREG(info.st_mode)) {
    const FileIdentity identity = identity_of(info);
    return identity.volume == source.volume && identity.index == source.index ? Found::SOURCE
                                                                              : Found::REGULAR_FILE;
  }
  return S_ISCHR(info.st_mode) ? Found::DEVICE : Found::OTHER;
}

std::string directory_of(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

const char* opened_directory(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

bool no_room(int failure) {
  return failure == ENOSPC || failure == EDQUOT;
}

// A name that this user may not take over, as against a system failing.
bool refused(int failure) {
  return failure == EACCES || failure == EPERM || failure == EROFS || failure == EBUSY ||
         failure == EISDIR || failure == ENOTDIR || failure == ENOTEMPTY || failure == EXDEV;
}

PlaceStatus placing_failed(int failure) {
  return refused(failure) ? PlaceStatus::REFUSED : PlaceStatus::FAILED;
}

// A new file of no name in the directory, where the system makes them.
int open_unnamed(const std::string& directory, int access_mode, mode_t mode) {
#ifdef O_TMPFILE
  return open(directory.c_str(), O_TMPFILE | access_mode | O_CLOEXEC, mode);
#else
  static_cast<void>(directory);
  static_cast<void>(access_mode);
  static_cast<void>(mode);
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// The file system, or the system, makes no file of no name.
bool unnamed_unsupported(int failure) {
  return failure == EOPNOTSUPP || failure == EISDIR || failure == EINVAL;
}

// Room for the whole text, taken before the old one is overwritten; false
// only when the disk is known to be too full for it.
bool room_for(int descriptor, off_t size) {
#ifdef __linux__
  return size == 0 || fallocate(descriptor, 0, 0, size) == 0 || !no_room(errno);
#else
  static_cast<void>(descriptor);
  static_cast<void>(size);
  return true;
#endif
}

void close_kept(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
}

// The new file takes the permissions of the one it replaces and, where the
// user may give them, its owner and group, as an editor's save keeps them.
// A failure leaves what the new file had. What it has already is not given
// again: each change is a write to the disk's journal.
void take_attributes(int descriptor, const struct stat& old, const struct stat* made) {
  const bool owner_kept =
      made != nullptr && old.st_uid == made->st_uid && old.st_gid == made->st_gid;
  // The glibc of Debian's flags warns of an unused result even through a
  // cast to void; the failure is let be all the same.
  int owned = 0;
  if (!owner_kept && geteuid() == 0) {
    owned = fchown(descriptor, old.st_uid, old.st_gid);
  } else if (!owner_kept && old.st_gid != getegid()) {
    owned = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  static_cast<void>(owned);
  // A change of owner may clear the set-user and set-group bits.
  if (!owner_kept || (old.st_mode & 07777) != (made->st_mode & 07777)) {
    static_cast<void>(fchmod(descriptor, old.st_mode & 07777));
  }
}

// Gives the finished file at `from` the name `to`, whatever lies there.
// Over a file, the two names are swapped and the old file then removed:
// on some file systems a rename over a file first writes out the new one,
// which costs a small run more than all else; where swapping is not to be
// had, or fails, the rename says what happened.
bool take_name(const std::string& from, const std::string& to) {
#ifdef RENAME_EXCHANGE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    if (unlink(from.c_str()) == 0) {
      return true;
    }
    // Not a file (a directory put there meanwhile): it goes back, and the
    // rename says why it may not be replaced.
    const int failure = errno;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
      errno = failure;
      return false;
    }
  }
#endif
  return rename(from.c_str(), to.c_str()) == 0;
}

// A new file made with a name of its own beside the intermediate file,
// known by that name; it is removed unless it was put in place.
class NamedFile final : public Replacement {
 public:
  NamedFile(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  ~NamedFile() override {
    if (!name_.empty()) {
      unlink(name_.c_str());
    }
  }
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;

  PlaceStatus put_in_place() override {
    if (!take_name(name_, path_)) {
      return placing_failed(errno);
    }
    name_.clear();
    return PlaceStatus::PLACED;
  }

 private:
  std::string name_;
  std::string path_;
};

// Where a descriptor is reached by name, to give a file without one a name.
std::string descriptor_path(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// Gives a file of no name a name: by its descriptor, which newer kernels
// allow the process that made the file and older ones only a privileged
// process, else through /proc, which costs more.
bool link_unnamed(int descriptor, const std::string& by_path, const std::string& name) {
#ifdef AT_EMPTY_PATH
  if (linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
    return true;
  }
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) {
    return false;
  }
#else
  static_cast<void>(descriptor);
#endif
  return linkat(AT_FDCWD, by_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new file in the intermediate file's directory that has no name until
// it is finished, so that nothing is left of it whatever ends the run: it
// is linked to a name drawn as for a named file and renamed at once.
class UnnamedFile final : public Replacement {
 public:
  UnnamedFile(int descriptor, std::string path, const OutputChoices& choices)
      : descriptor_(descriptor),
        path_(std::move(path)),
        seed_(choices.seed),
        linkable_(choices.linkable) {}
  ~UnnamedFile() override { close_kept(descriptor_); }
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  PlaceStatus put_in_place() override {
    const std::string directory = directory_of(path_);
    const std::string from = descriptor_path(descriptor_);
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
      const std::string name = new_file_name(directory, seed_, attempt);
      if (!linkable_ || !link_unnamed(descriptor_, from, name)) {
        const int failure = linkable_ ? errno : ENOENT;
        if (failure == EEXIST) {
          continue;
        }
        // No way to name it here (no /proc, an older kernel): its text is
        // copied into a file that has a name.
        return failure == ENOENT ? place_copy() : placing_failed(failure);
      }
      if (!take_name(name, path_)) {
        const int failure = errno;
        unlink(name.c_str());
        return placing_failed(failure);
      }
      close_kept(descriptor_);
      return PlaceStatus::PLACED;
    }
    return PlaceStatus::FAILED;
  }

 private:
  PlaceStatus place_copy();

  int descriptor_;  // a second descriptor of the file, kept to link or read it by
  std::string path_;
  uint64_t seed_;
  bool linkable_;
};

// Copies the whole of one file over another from its start; false with
// errno set when a read or a write fails.
bool copy_over(int from, int to, off_t& size) {
  char block[64 << 10];
  size = 0;
  for (;;) {
    const ssize_t got = pread(from, block, sizeof block, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return got == 0;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = pwrite(to, block + done, static_cast<size_t>(got - done), size + done);
      if (put < 0 && errno != EINTR) {
        return false;
      }
      done += put > 0 ? put : 0;
    }
    size += got;
  }
}

// The file at the name, written in place as the one way left: the text
// waits in a temporary file of no name and is copied over the file only
// once it is finished, so a failed run leaves the file as it was.
class CopiedInPlace final : public Replacement {
 public:
  CopiedInPlace(int target, int staged) : target_(target), staged_(staged) {}
  ~CopiedInPlace() override {
    close_kept(target_);
    close_kept(staged_);
  }
  CopiedInPlace(const CopiedInPlace&) = delete;
  CopiedInPlace& operator=(const CopiedInPlace&) = delete;

  PlaceStatus put_in_place() override {
    struct stat staged;
    if (fstat(staged_, &staged) != 0) {
      return PlaceStatus::FAILED;
    }
    // Room first, so that a disk too full for the text is found before
    // anything of the old file is overwritten.
    if (!room_for(target_, staged.st_size)) {
      return PlaceStatus::FAILED;
    }
    off_t size = 0;
    const bool copied = copy_over(staged_, target_, size) && ftruncate(target_, size) == 0;
    const bool closed = close(target_) == 0;
    target_ = -1;
    return copied && closed ? PlaceStatus::PLACED : PlaceStatus::FAILED;
  }

 private:
  int target_;
  int staged_;  // a second descriptor of the text, kept to copy it from
};

// A file for the text to wait in, gone once closed; -1 when none can be made.
int staging_file(const OutputChoices& choices) {
  std::string directory = choices.staging_directory;
  if (directory.empty()) {
    const char* system = std::getenv("TMPDIR");
    directory = system != nullptr && *system != '\0' ? system : "/tmp";
  }
  const int unnamed = open_unnamed(directory, O_RDWR, 0600);
  if (unnamed >= 0 || !unnamed_unsupported(errno)) {
    return unnamed;
  }
  std::string name = directory + "/vodiv-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) {
    unlink(name.c_str());
  }
  return named;
}

OutputFile opened_output(std::unique_ptr<Replacement> replacement, int descriptor) {
  OutputFile output;
  output.status = OutputStatus::OPENED;
  output.replacement = std::move(replacement);
  output.bytes = make_file_sink(descriptor);
  return output;
}

OutputFile not_opened(OutputStatus status) {
  OutputFile output;
  output.status = status;
  return output;
}

// The file at the name itself, opened without following a link; refused
// when it is a link or has other names, whose file would be written too.
OutputFile written_in_place(const std::string& path, const FileIdentity& source,
                            const OutputChoices& choices) {
  const int target = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (target < 0) {
    return not_opened(OutputStatus::NOT_OPENED);
  }
  struct stat info;
  const Found found = what_is_there(target, source);
  if (found != Found::REGULAR_FILE || fstat(target, &info) != 0 || info.st_nlink != 1) {
    close(target);
    return not_opened(found == Found::SOURCE ? OutputStatus::SAME_FILE : OutputStatus::NOT_OPENED);
  }
  clear_non_blocking(target);
  const int staged = staging_file(choices);
  const int writer = staged >= 0 ? dup(staged) : -1;
  if (writer < 0) {
    close(target);
    if (staged >= 0) {
      close(staged);
    }
    return not_opened(OutputStatus::NOT_OPENED);
  }
  auto replacement = std::make_unique<CopiedInPlace>(target, staged);
  replacement->written = identity_of(info);
  return opened_output(std::move(replacement), writer);
}

// False where a rename over the name would be refused though the file may
// be written: in a sticky directory (/tmp, say) only the owner of the
// name, which may be a link, or of the directory may replace it.
bool may_replace(const std::string& path, const struct stat& name) {
  const uid_t user = geteuid();
  if (user == 0 || name.st_uid == user) {
    return true;
  }
  struct stat directory;
  return stat(opened_directory(directory_of(path)), &directory) != 0 ||
         (directory.st_mode & S_ISVTX) == 0 || directory.st_uid == user;
}

// A new file beside the intermediate file, with the permissions the umask
// leaves of rw-rw-rw-, as for any new file; -1 with errno set to the
// reason when it cannot be made.
int create_beside(const std::string& path, const OutputChoices& choices,
                  std::unique_ptr<Replacement>& made) {
  const std::string directory = directory_of(path);
  // Open for reading too, for the copy where it cannot be given a name.
  if (choices.unnamed) {
    const int unnamed = open_unnamed(opened_directory(directory), O_RDWR, 0666);
    const int kept = unnamed >= 0 ? dup(unnamed) : -1;
    if (kept >= 0) {
      made = std::make_unique<UnnamedFile>(kept, path, choices);
      return unnamed;
    }
    if (unnamed >= 0) {
      close(unnamed);
      return -1;
    }
    if (!unnamed_unsupported(errno)) {
      return -1;
    }
  }
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = new_file_name(directory, choices.seed, attempt);
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      made = std::make_unique<NamedFile>(std::move(name), path);
      return descriptor;
    }
    if (errno != EEXIST) {
      return -1;
    }
  }
  return -1;
}

PlaceStatus UnnamedFile::place_copy() {
  std::unique_ptr<Replacement> named;
  const int copy = create_beside(path_, OutputChoices{seed_, false, "", true}, named);
  if (copy < 0) {
    return placing_failed(errno);
  }
  struct stat text;
  struct stat made;
  off_t size = 0;
  const bool copied = fstat(descriptor_, &text) == 0 && copy_over(descriptor_, copy, size) &&
                      fstat(copy, &made) == 0;
  if (copied) {
    take_attributes(copy, text, &made);
  }
  const bool closed = close(copy) == 0;
  if (!copied || !closed) {
    return PlaceStatus::FAILED;  // the copy goes with its name
  }
  const PlaceStatus placed = named->put_in_place();
  if (placed == PlaceStatus::PLACED) {
    written = identity_of(made);
    close_kept(descriptor_);
  }
  return placed;
}

// A new file for a name that holds a writable file or nothing.
OutputFile written_beside(const std::string& path, const FileIdentity& source,
                          const OutputChoices& choices, bool file_there) {
  struct stat name;
  const bool name_known = file_there && lstat(path.c_str(), &name) == 0;
  if (name_known && !may_replace(path, name)) {
    return written_in_place(path, source, choices);
  }
  std::unique_ptr<Replacement> made;
  const int descriptor = create_beside(path, choices, made);
  if (descriptor < 0) {
    const int failure = errno;
    if (file_there && (failure == EACCES || failure == EPERM)) {
      return written_in_place(path, source, choices);
    }
    return not_opened(no_room(failure) ? OutputStatus::NO_ROOM : OutputStatus::NOT_OPENED);
  }
  struct stat info;
  const bool made_known = fstat(descriptor, &info) == 0;
  if (made_known) {
    made->written = identity_of(info);
  }
  if (name_known && S_ISREG(name.st_mode)) {
    take_attributes(descriptor, name, made_known ? &info : nullptr);
  }
  return opened_output(std::move(made), descriptor);
}

uint64_t seed_of_this_run() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<uint64_t>(getpid()) << 40) ^
         (static_cast<uint64_t>(now.tv_sec) * 1000000000u) ^ static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

OutputFile create_output_file(const std::string& path, const FileIdentity& source,
                              const OutputChoices& choices) {
  // Opened without being created or emptied, to learn what lies there and
  // whether it may be written, as the file there would have to be.
  const int there = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (there < 0 && errno != ENOENT) {
    return not_opened(OutputStatus::NOT_OPENED);
  }
  const Found found = there < 0 ? Found::NOTHING : what_is_there(there, source);
  if (found == Found::DEVICE) {
    clear_non_blocking(there);
    return opened_output(nullptr, there);
  }
  if (there >= 0) {
    close(there);
  }
  if (found == Found::SOURCE || found == Found::OTHER) {
    return not_opened(found == Found::SOURCE ? OutputStatus::SAME_FILE : OutputStatus::NOT_OPENED);
  }
  return written_beside(path, source, choices, found == Found::REGULAR_FILE);
}

OutputFile create_output_file(const std::string& path, const FileIdentity& source) {
  OutputChoices choices;
  choices.seed = seed_of_this_run();
  return create_output_file(path, source, choices);
}

void remove_file_if_still(const std::string& path, const FileIdentity& identity) {
  struct stat info;
  if (identity.index != 0 && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      identity_of(info).volume == identity.volume && identity_of(info).index == identity.index) {
    unlink(path.c_str());
  }
}

}  // namespace vodiv
