#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tawindo::commands {

// A failure of the network, described as the page should read it.
struct NetworkFailure {
  enum class Kind { kSystem, kTimedOut, kInterrupted };
  Kind kind = Kind::kSystem;
  // The system's message and " (os error {code})"; empty for kTimedOut and kInterrupted.
  std::string reason;
};

struct ResolvedAddress {
  enum class Family { kIpv4, kIpv6, kOther };
  Family family = Family::kOther;
  // The system's own address record, opaque to the portable code.
  std::vector<std::uint8_t> raw;
};

// One connected socket; the destructor closes it without an orderly shutdown.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual std::variant<std::monostate, NetworkFailure> set_send_timeout(
      std::chrono::milliseconds timeout) = 0;
  // One send call of at most `size` bytes; answers how many were taken.
  virtual std::variant<std::size_t, NetworkFailure> send(const std::uint8_t* bytes,
                                                         std::size_t size) = 0;
};

// Name resolution and stream sockets (Winsock on Windows, POSIX sockets elsewhere).
class Network {
 public:
  virtual ~Network() = default;
  // IPv4 and IPv6 literals are used as they are; other names go through the system's resolver.
  virtual std::variant<std::vector<ResolvedAddress>, NetworkFailure> resolve(
      const std::string& host, int port) = 0;
  virtual std::variant<std::unique_ptr<Connection>, NetworkFailure> connect(
      const ResolvedAddress& address, std::chrono::milliseconds timeout) = 0;
};

}  // namespace tawindo::commands
