#include "startup/url.h"

#include <algorithm>
#include <cctype>

namespace tawindo::startup {
namespace {

// Goes through unsigned char because std::tolower is undefined for negative char values.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_scheme_char(unsigned char c) {
  return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

// Characters that may not appear in a host name of any scheme.
bool is_forbidden_host_char(unsigned char c) {
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  // Space and every control byte, DEL included, are forbidden along with the listed punctuation.
  return c <= 0x20 || c == 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  // -1 marks a scheme without a default port; callers test it with > 0 or < 0.
  return -1;
}

}  // namespace

std::optional<UrlParts> parse_absolute_url(std::string_view text) {
  for (unsigned char c : text) {
    // A tab or newline anywhere rejects the text; a space passes here but is refused later if it
    // falls in a plain host.
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (unsigned char c : text.substr(0, colon)) {
    if (!is_scheme_char(c)) return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  // "mailto:a@b" has no "//", so it returns here with only the scheme set, an empty host and
  // has_authority false.
  if (!rest.starts_with("//")) return parts;

  parts.has_authority = true;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' is used, so "user:pw@host:80" leaves "host:80".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      port = after.substr(1);
    }
    // The host keeps its brackets and only the inside is checked, e.g. "[::1]:8080" gives host
    // "[::1]" and port "8080".
    for (unsigned char c : host.substr(1, host.size() - 2)) {
      if (!std::isxdigit(c) && c != ':' && c != '.') return std::nullopt;
    }
  } else {
    // The last ':' splits the port, e.g. "localhost:5173" gives host "localhost" and port 5173. A
    // second colon stays in the host and is refused as forbidden. "host:" leaves the port empty
    // and unset.
    if (const auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
      host = authority.substr(0, port_colon);
      port = authority.substr(port_colon + 1);
    }
    for (unsigned char c : host) {
      if (is_forbidden_host_char(c)) return std::nullopt;
    }
  }
  if (!port.empty()) {
    // At most five digits keeps std::stoi within int range, and the range check then refuses
    // values such as "99999".
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return std::nullopt;
    }
    const int number = std::stoi(std::string(port));
    if (number > 65535) return std::nullopt;
    parts.port = number;
  }
  parts.host = lower(host);
  if (parts.host.empty() && default_port(parts.scheme) > 0) return std::nullopt;
  return parts;
}

std::string origin_of(std::string_view url) {
  const auto parts = parse_absolute_url(url);
  if (!parts || !parts->has_authority || parts->host.empty()) return {};
  const int standard = default_port(parts->scheme);
  if (standard < 0) return {};
  // Built by appending: GCC 12 at -O3 mistakes the temporaries of `a + "://" + b` for
  // overlapping copies (-Wrestrict).
  std::string origin;
  origin.reserve(parts->scheme.size() + 3 + parts->host.size() + 6);
  origin.append(parts->scheme).append("://").append(parts->host);
  if (parts->port && *parts->port != standard) {
    origin.append(":").append(std::to_string(*parts->port));
  }
  return origin;
}

}  // namespace tawindo::startup
