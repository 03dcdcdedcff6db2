#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tawindo::startup {

// The parts of an absolute URL that the host's rules look at. Scheme and host are lower case.
struct UrlParts {
  std::string scheme;
  bool has_authority = false;
  std::string host;
  std::optional<int> port;
};

// Nothing when the text is not an absolute URL (no valid scheme, control characters, or a
// malformed authority).
std::optional<UrlParts> parse_absolute_url(std::string_view text);

// "scheme://host[:port]" of an http, https, ws or wss address, without the scheme's default
// port; empty when the text is not such an address.
std::string origin_of(std::string_view url);

}  // namespace tawindo::startup
