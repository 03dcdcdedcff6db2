#pragma once

#include "commands/printing_system.h"

namespace tawindo::platform {

// CUPS: destinations for the list, a job of raw data for the bytes. Each call opens and
// closes its own connection to the scheduler, so calls may run on several threads at once.
// Listing waits only a moment for the scheduler (it runs on the main thread); a scheduler that
// does not answer in time lists nothing.
class CupsPrintingSystem final : public commands::PrintingSystem {
 public:
  std::vector<std::string> printer_names() override;
  std::variant<std::unique_ptr<commands::OpenPrinter>, commands::PrintFailure> open_printer(
      const std::string& name) override;
};

}  // namespace tawindo::platform
