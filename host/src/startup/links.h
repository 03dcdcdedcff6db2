#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tawindo::startup {

// The platform link among a run's arguments (the program itself excluded): exactly one
// argument, an absolute URL of the link scheme. Anything else gives nothing.
std::optional<std::string> accept_link(const std::vector<std::string>& arguments);

}  // namespace tawindo::startup
