#pragma once

#include "commands/network.h"

namespace tawindo::platform::windows {

// Winsock: name resolution, a connect with a time limit, the send timeout and send.
class WinsockNetwork final : public commands::Network {
 public:
  WinsockNetwork();
  ~WinsockNetwork() override;
  std::variant<std::vector<commands::ResolvedAddress>, commands::NetworkFailure> resolve(
      const std::string& host, int port) override;
  std::variant<std::unique_ptr<commands::Connection>, commands::NetworkFailure> connect(
      const commands::ResolvedAddress& address, std::chrono::milliseconds timeout) override;

 private:
  bool started_ = false;
};

}  // namespace tawindo::platform::windows
