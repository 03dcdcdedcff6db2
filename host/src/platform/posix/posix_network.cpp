/*
 * Gives the commands their network on POSIX sockets. resolve turns a host and port into addresses
 * with getaddrinfo, and connect opens a non-blocking TCP socket, waits for it with poll until the
 * timeout, then makes it blocking again and hands it to a PosixConnection, which owns the
 * descriptor from then on. Failures come back as NetworkFailure values carrying a reason text.
 */
#include "platform/posix/posix_network.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tawindo::platform {
namespace {

using commands::NetworkFailure;

NetworkFailure system_failure(int code) {
  return {NetworkFailure::Kind::kSystem, os_error_reason(code)};
}

class PosixConnection final : public commands::Connection {
 public:
  explicit PosixConnection(int fd) : fd_(fd) {}
  ~PosixConnection() override { ::close(fd_); }
  PosixConnection(const PosixConnection&) = delete;
  PosixConnection& operator=(const PosixConnection&) = delete;

  std::variant<std::monostate, NetworkFailure> set_send_timeout(
      std::chrono::milliseconds timeout) override {
    timeval value{};
    // e.g. 2500 ms gives 2 seconds and 500000 microseconds.
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0) {
      return system_failure(errno);
    }
    return std::monostate{};
  }

  std::variant<std::size_t, NetworkFailure> send(const std::uint8_t* bytes,
                                                 std::size_t size) override {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE; a
    // partial send returns its count for the caller to go on from.
    const ssize_t sent = ::send(fd_, bytes, size, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<std::size_t>(sent);
    // An interrupted send is reported as kInterrupted with no text, apart from system failures.
    if (errno == EINTR) return NetworkFailure{NetworkFailure::Kind::kInterrupted, {}};
    return system_failure(errno);
  }

 private:
  int fd_;
};

// Closes a socket unless it was handed on.
struct SocketGuard {
  int fd;
  ~SocketGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

}  // namespace

std::string os_error_reason(int code) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* message = ::strerror_r(code, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(code) + ")";
}

std::variant<std::vector<commands::ResolvedAddress>, NetworkFailure> PosixNetwork::resolve(
    const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The service is the port in decimal, so only numeric lookup is needed.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    // Only EAI_SYSTEM leaves its reason in errno; other codes are described by gai_strerror, with
    // the resolver's own code in the same suffix form.
    if (status == EAI_SYSTEM) return system_failure(errno);
    return NetworkFailure{
        NetworkFailure::Kind::kSystem,
        std::string(::gai_strerror(status)) + " (os error " + std::to_string(status) + ")"};
  }
  auto addresses = commands::resolved_addresses(found, AF_INET, AF_INET6);
  ::freeaddrinfo(found);
  return addresses;
}

std::variant<std::unique_ptr<commands::Connection>, NetworkFailure> PosixNetwork::connect(
    const commands::ResolvedAddress& address, std::chrono::milliseconds timeout) {
  const auto* target = reinterpret_cast<const sockaddr*>(address.raw.data());
  SocketGuard socket{::socket(target->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (socket.fd < 0) return system_failure(errno);

  // A non-blocking connect usually answers EINPROGRESS; any other error fails at once.
  if (::connect(socket.fd, target, static_cast<socklen_t>(address.raw.size())) != 0) {
    if (errno != EINPROGRESS) return system_failure(errno);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // The remaining time is measured again on each pass, so a poll cut short by a signal does
      // not restart the full timeout; a zero or negative timeout fails at once.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return NetworkFailure{NetworkFailure::Kind::kTimedOut, {}};
      pollfd watch{socket.fd, POLLOUT, 0};
      const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return system_failure(errno);
      if (ready == 0) return NetworkFailure{NetworkFailure::Kind::kTimedOut, {}};
      break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writability only says the attempt has ended; SO_ERROR holds its result, zero for a
    // connection made.
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
      return system_failure(errno);
    }
    if (error != 0) return system_failure(error);
  }
  // Sends block (bounded by the send timeout) from here on.
  const int flags = ::fcntl(socket.fd, F_GETFL);
  if (flags < 0 || ::fcntl(socket.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return system_failure(errno);
  }
  // The guard releases the descriptor to the connection, whose destructor closes it.
  return std::make_unique<PosixConnection>(socket.release());
}

}  // namespace tawindo::platform
