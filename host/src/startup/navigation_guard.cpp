#include "startup/navigation_guard.h"

#include <array>

#include "app/identity.h"
#include "startup/url.h"

namespace tawindo::startup {

bool may_open_outside(std::string_view url) {
  static constexpr std::array<std::string_view, 5> kPrefixes = {"https://", "http://",
                                                                "mailto:", "tel:", "sms:"};
  for (const auto prefix : kPrefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

NavigationDecision navigation_guard(std::string_view url) {
  const auto parts = parse_absolute_url(url);
  if (!parts) return NavigationDecision::kRefuse;
  const std::string& scheme = parts->scheme;
  if (scheme == identity::kContentScheme || scheme == "about" || scheme == "blob" ||
      scheme == "data") {
    return NavigationDecision::kAllow;
  }
  if ((scheme == "http" || scheme == "https") &&
      (parts->host == identity::kLocalHostName || parts->host == "localhost" ||
       parts->host == "127.0.0.1")) {
    return NavigationDecision::kAllow;
  }
  // Only the addresses the page could ask to open itself go to other programs; a file:,
  // smb: or foreign-scheme address from page content must not start local programs.
  return may_open_outside(url) ? NavigationDecision::kOpenOutside : NavigationDecision::kRefuse;
}

}  // namespace tawindo::startup
