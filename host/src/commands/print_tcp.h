#pragma once

#include <chrono>
#include <string>

#include "commands/command_result.h"
#include "commands/network.h"

namespace tawindo::commands {

struct PrintTcpRequest {
  std::string host;
  int port = 0;
  std::string data;
};
Outcome<PrintTcpRequest> parse_print_tcp(const Json& args);

struct PrintTcpTimeouts {
  std::chrono::milliseconds connect{4000};
  std::chrono::milliseconds send{8000};
};

// `print_tcp`: the bytes go straight to a network receipt printer.
CommandResult print_tcp(const PrintTcpRequest& request, Network& network,
                        const PrintTcpTimeouts& timeouts = {});

}  // namespace tawindo::commands
