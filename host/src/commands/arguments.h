#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_result.h"

namespace tawindo::commands {

// Reads one named argument of a command, or says which argument of which command is missing
// or of the wrong type.
class Arguments {
 public:
  Arguments(std::string_view command, const Json& args) : command_(command), args_(args) {}

  // Non-empty when the argument object itself is unusable.
  std::optional<std::string> shape_error() const;

  Outcome<std::string> text(std::string_view name) const;
  // Absent and null both give nothing.
  Outcome<std::optional<std::string>> optional_text(std::string_view name) const;
  Outcome<int> port(std::string_view name) const;

 private:
  std::string missing(std::string_view name) const;
  std::string mistyped(std::string_view name, std::string_view expected) const;
  const Json* find(std::string_view name) const;

  std::string command_;
  const Json& args_;
};

}  // namespace tawindo::commands
