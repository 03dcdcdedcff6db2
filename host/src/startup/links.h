#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tawindo::startup {

// The platform link among a run's arguments (the program itself excluded): exactly one
// argument, an absolute URL of the link scheme. Anything else gives nothing.
std::optional<std::string> accept_link(const std::vector<std::string>& arguments);

inline constexpr std::string_view kAutomationOption = "--automation";

struct StartArguments {
  // What the link rule sees.
  std::vector<std::string> arguments;
  // Whether a driving test (WebKitWebDriver) may control the window.
  bool automation = false;
};

// A run's arguments (the program itself excluded). Only a build made for tests, which
// `automation_built_in` says, takes --automation out of them; any other build leaves it among
// the arguments, where it is one argument more.
StartArguments read_start_arguments(const std::vector<std::string>& arguments,
                                    bool automation_built_in);

}  // namespace tawindo::startup
