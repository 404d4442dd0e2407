#include "../files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace velmora::platform {
namespace {

[[noreturn]] void fail() { throw std::system_error(errno, std::system_category()); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {
    if (fd_ < 0) fail();
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closing can report a late write error (NFS, full disks), so it is checked.
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail();
  }

 private:
  int fd_;
};

void check_readable(const struct stat& facts, std::uintmax_t limit) {
  if (!S_ISREG(facts.st_mode)) throw Refused(Refused::Why::not_a_file);
  if (static_cast<std::uintmax_t>(facts.st_size) > limit) throw Refused(Refused::Why::too_large);
}

void write_all(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail();
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

Refused::Refused(Why why)
    : std::runtime_error(why == Why::not_a_file ? "not a regular file" : "larger than allowed"), why(why) {}

std::string read_whole_file(const std::filesystem::path& path, std::uintmax_t limit) {
  // Opening a pipe waits for a writer, and some devices act when opened: look first.
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) fail();
  check_readable(facts, limit);
  // Without blocking, in case the path was swapped for a pipe since the look.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (::fstat(file.get(), &facts) != 0) fail();
  check_readable(facts, limit);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(facts.st_size));
  char buffer[65536];
  for (;;) {
    // One byte past the limit tells a file that grew since it was looked at.
    const std::size_t wanted = std::min<std::uintmax_t>(sizeof buffer, limit - bytes.size() + 1);
    const ssize_t got = ::read(file.get(), buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail();
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) throw Refused(Refused::Why::too_large);
  }
  return bytes;
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  write_all(file.get(), bytes);
  file.close();
}

void write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail();
  // Something planted between the unlink and here makes the open fail, never followed.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  try {
    write_all(file.get(), bytes);
    if (::fsync(file.get()) != 0) fail();
    file.close();
  } catch (const std::system_error&) {
    ::unlink(path.c_str());  // a part-written file would keep a full disk full
    throw;
  }
}

Swap swap_files(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return Swap::done;
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return Swap::unsupported;
  if (errno == ENOENT) return Swap::missing;
  fail();
}

bool rename_into_empty_place(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) fail();
  if (::rename(from.c_str(), to.c_str()) != 0) fail();
  return true;
}

FolderBusy::FolderBusy()
    : std::runtime_error("Another program is writing in the reader folder; try again in a moment.") {}

// Asked again and again without blocking, since a blocking flock cannot be given a time limit.
FolderLock::FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // A folder that cannot be opened fails the write itself, with the reason.
  if (fd_ < 0) return;
  constexpr std::chrono::milliseconds step{20};
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) return;  // no locks on this file system: nothing is held
    if (std::chrono::steady_clock::now() >= until) {
      ::close(fd_);
      throw FolderBusy();
    }
    std::this_thread::sleep_for(step);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

void flush_folder(const std::filesystem::path& folder) {
  Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (::fsync(handle.get()) != 0) fail();
}

}  // namespace velmora::platform
