/*
 * Keeps the journal in one file and makes each change durable before reporting success.
 * append_durably adds one line with a single O_APPEND write and an fsync, while replace_durably
 * writes a sibling ".new" file, syncs it, renames it over the journal and syncs the folder.
 * read_all returns the whole file, or an empty text if it does not exist. All three hold the same
 * mutex, and the two writers create the folder chain first.
 */
#include "platform/posix/posix_journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_network.h"

namespace tawindo::platform {
namespace {

// Closes the descriptor on every path.
class Descriptor {
 public:
  // Owns the descriptor; a negative value, as from a failed open, is held but never closed.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::optional<std::string> write_all(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) return os_error_reason(errno);
    written += static_cast<std::size_t>(result);
  }
  return std::nullopt;
}

std::optional<std::string> sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return os_error_reason(errno);
  }
  return std::nullopt;
}

// Whether the file's last byte is a line end (true for an empty file).
Outcome<bool> ends_with_line_end(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Outcome<bool>::failure(os_error_reason(errno));
  if (info.st_size == 0) return true;
  char last = 0;
  for (;;) {
    // Reads just the last byte at its offset without moving the file position; a read of zero
    // bytes, as from a file shrunk since fstat, counts as no line end.
    const ssize_t got = ::pread(fd, &last, 1, info.st_size - 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Outcome<bool>::failure(os_error_reason(errno));
    return got == 1 && last == '\n';
  }
}

}  // namespace

PosixJournalFile::PosixJournalFile(std::string folder, std::string name)
    : folder_(std::move(folder)), path_(folder_ + "/" + name) {}

std::optional<std::string> PosixJournalFile::make_folder() {
  // Private to the user: the records hold what was sold and to whom. Parents are made too, as
  // on a first run the user's data folder itself may not exist yet.
  for (std::size_t slash = folder_.find('/', 1);; slash = folder_.find('/', slash + 1)) {
    const std::string part = folder_.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return os_error_reason(errno);
    if (slash == std::string::npos) return std::nullopt;
  }
}

std::optional<std::string> PosixJournalFile::sync_folder() {
  // A new or renamed file is durable only once its folder's entry is.
  const Descriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return os_error_reason(errno);
  return sync(folder.get());
}

std::optional<std::string> PosixJournalFile::append_durably(const std::string& line) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (auto error = make_folder()) return error;
  // Checked before open can create the file, so a first append knows it must also sync the folder
  // entry.
  const bool existed = ::access(path_.c_str(), F_OK) == 0;
  const Descriptor file(::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!file.ok()) return os_error_reason(errno);
  auto whole = ends_with_line_end(file.get());
  if (!whole) return whole.error();
  // One write, so a crash tears at most this record, never the one before it.
  const std::string bytes = (whole.value() ? "" : "\n") + line + "\n";
  if (auto error = write_all(file.get(), bytes)) return error;
  if (auto error = sync(file.get())) return error;
  if (!existed) return sync_folder();
  return std::nullopt;
}

Outcome<std::string> PosixJournalFile::read_all() {
  const std::lock_guard<std::mutex> guard(lock_);
  const Descriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.ok()) {
    // A journal never written reads as empty rather than as a failure.
    if (errno == ENOENT) return std::string();
    return Outcome<std::string>::failure(os_error_reason(errno));
  }
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Outcome<std::string>::failure(os_error_reason(errno));
    if (got == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> PosixJournalFile::replace_durably(const std::string& contents) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (auto error = make_folder()) return error;
  const std::string fresh = path_ + ".new";
  {
    const Descriptor file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file.ok()) return os_error_reason(errno);
    if (auto error = write_all(file.get(), contents)) return error;
    if (auto error = sync(file.get())) return error;
  }
  if (::rename(fresh.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh.c_str());
    return os_error_reason(error);
  }
  return sync_folder();
}

}  // namespace tawindo::platform
