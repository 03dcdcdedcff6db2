#pragma once

#include <optional>
#include <string>

#include "commands/base64.h"
#include "commands/command_result.h"
#include "commands/printing_system.h"

namespace tawindo::commands {

inline constexpr std::string_view kPrintJobName = "Tawindo receipt";
inline constexpr std::string_view kPrintDataType = "RAW";

// `list_printers`: never fails.
CommandResult list_printers(PrintingSystem& system);

struct PrintRawRequest {
  std::optional<std::string> printer;
  std::string data;
};
Outcome<PrintRawRequest> parse_print_raw(const Json& args);

// `print_raw`: the bytes go to the printer as they are, in one write.
CommandResult print_raw(const PrintRawRequest& request, PrintingSystem& system);

// The limit of one spooler write; a parameter so the check can be tested without 4 GiB.
CommandResult print_raw_with_limitForTesting(const PrintRawRequest& request, PrintingSystem& system,
                                             std::uint64_t largest_payload);

std::string trim_white_space(std::string_view text);

}  // namespace tawindo::commands
