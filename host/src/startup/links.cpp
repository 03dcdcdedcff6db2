/*
 * Picks the platform link out of a run's arguments and takes the test-only automation option out
 * of them. read_start_arguments leaves the arguments that accept_link is meant to judge.
 */
#include "startup/links.h"

#include "app/identity.h"
#include "startup/url.h"

namespace tawindo::startup {

std::optional<std::string> accept_link(const std::vector<std::string>& arguments) {
  // Two links, or a link beside any other argument, give nothing rather than one being picked.
  if (arguments.size() != 1) return std::nullopt;
  const auto parts = parse_absolute_url(arguments.front());
  if (!parts || parts->scheme != identity::kLinkScheme) return std::nullopt;
  return arguments.front();
}

StartArguments read_start_arguments(const std::vector<std::string>& arguments,
                                    bool automation_built_in) {
  StartArguments start;
  for (const auto& argument : arguments) {
    // In a build without automation, the option stays as one more argument, so accept_link then
    // refuses a link given beside it.
    if (automation_built_in && argument == kAutomationOption) {
      start.automation = true;
    } else {
      start.arguments.push_back(argument);
    }
  }
  return start;
}

}  // namespace tawindo::startup
