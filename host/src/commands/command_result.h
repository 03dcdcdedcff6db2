#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "common/outcome.h"

namespace tawindo::commands {

using Json = nlohmann::json;

// The answer of a host command: a JSON value, or the error text the page's promise rejects with.
using CommandResult = Outcome<Json>;

inline CommandResult fail(std::string text) {
  return CommandResult::failure(std::move(text));
}

}  // namespace tawindo::commands
