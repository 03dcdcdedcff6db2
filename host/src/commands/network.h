#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// The system resolver's answers (POSIX `addrinfo` and Winsock `ADDRINFOW` have the same fields)
// as portable records; `ipv4` and `ipv6` are the system's AF_INET and AF_INET6.
template <typename AddressInfo>
std::vector<ResolvedAddress> resolved_addresses(const AddressInfo* list, int ipv4, int ipv6) {
  std::vector<ResolvedAddress> addresses;
  for (const AddressInfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    ResolvedAddress address;
    address.family = entry->ai_family == ipv4   ? ResolvedAddress::Family::kIpv4
                     : entry->ai_family == ipv6 ? ResolvedAddress::Family::kIpv6
                                                : ResolvedAddress::Family::kOther;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(entry->ai_addr);
    address.raw.assign(raw, raw + entry->ai_addrlen);
    addresses.push_back(std::move(address));
  }
  return addresses;
}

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
