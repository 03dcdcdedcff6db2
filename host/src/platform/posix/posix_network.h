#pragma once

#include "commands/network.h"

namespace tawindo::platform {

// POSIX sockets: getaddrinfo, a non-blocking connect bounded by poll, SO_SNDTIMEO and send.
class PosixNetwork final : public commands::Network {
 public:
  std::variant<std::vector<commands::ResolvedAddress>, commands::NetworkFailure> resolve(
      const std::string& host, int port) override;
  std::variant<std::unique_ptr<commands::Connection>, commands::NetworkFailure> connect(
      const commands::ResolvedAddress& address, std::chrono::milliseconds timeout) override;
};

// The system's message for an error number, then " (os error {code})".
std::string os_error_reason(int code);

}  // namespace tawindo::platform
