#include "startup/links.h"

#include "app/identity.h"
#include "startup/url.h"

namespace tawindo::startup {

std::optional<std::string> accept_link(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const auto parts = parse_absolute_url(arguments.front());
  if (!parts || parts->scheme != identity::kLinkScheme) return std::nullopt;
  return arguments.front();
}

}  // namespace tawindo::startup
