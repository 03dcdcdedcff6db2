/*
 * Writes a byte buffer to a path, creating or truncating the file, in a loop that resumes after
 * short writes and interrupted calls; a failure comes back as the system's error text, success as
 * nothing.
 */
#include "platform/posix/posix_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_network.h"

namespace tawindo::platform {

std::optional<std::string> PosixFileWriter::write_file(const std::string& path,
                                                       const commands::Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error_reason(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = ::write(fd, bytes.data() + written, bytes.size() - written);
    // EINTR retries the same chunk, and written only advances by what was really written.
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) {
      const int error = errno;
      ::close(fd);
      return os_error_reason(error);
    }
    written += static_cast<std::size_t>(result);
  }
  // A file system may report a failed write only when the file is closed.
  if (::close(fd) != 0 && errno != EINTR) return os_error_reason(errno);
  return std::nullopt;
}

}  // namespace tawindo::platform
