#pragma once

#include "commands/printing_system.h"

namespace tawindo::platform::windows {

// The Windows print spooler, driven in RAW mode.
class SpoolerPrintingSystem final : public commands::PrintingSystem {
 public:
  std::string_view refuser() const override { return "Windows"; }
  std::vector<std::string> printer_names() override;
  std::variant<std::unique_ptr<commands::OpenPrinter>, commands::PrintFailure> open_printer(
      const std::string& name) override;
};

}  // namespace tawindo::platform::windows
