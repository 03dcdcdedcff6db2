#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tawindo::commands {

// A failed call of the printing system, with the system's error number read right after it.
struct PrintFailure {
  int code = 0;
};

// One opened printer. Closing it (the destructor) is the last step on every path.
class OpenPrinter {
 public:
  virtual ~OpenPrinter() = default;
  virtual std::optional<PrintFailure> start_document(std::string_view job_name,
                                                     std::string_view data_type) = 0;
  virtual std::optional<PrintFailure> start_page() = 0;
  // How many bytes the system took.
  virtual std::variant<std::size_t, PrintFailure> write(const std::uint8_t* bytes,
                                                        std::size_t size) = 0;
  virtual void end_page() = 0;
  // Also ends a document whose page never started, so no half job stays open.
  virtual std::optional<PrintFailure> end_document() = 0;
};

// The computer's printing system (the spooler on Windows, CUPS elsewhere).
class PrintingSystem {
 public:
  virtual ~PrintingSystem() = default;
  // Who a refusal text names: "{who} refused to {action} (error {code})".
  virtual std::string_view refuser() const { return "the printing system"; }
  // Installed printers and the user's printer connections, in the system's order; empty
  // when there are none or the system cannot be asked.
  virtual std::vector<std::string> printer_names() = 0;
  virtual std::variant<std::unique_ptr<OpenPrinter>, PrintFailure> open_printer(
      const std::string& name) = 0;
};

}  // namespace tawindo::commands
