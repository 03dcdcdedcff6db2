#pragma once

#include <string_view>

namespace tawindo::startup {

enum class NavigationDecision {
  kAllow,
  // Cancel, and hand the address to the desktop's default handler.
  kOpenOutside,
  // Cancel and drop: not an address the host hands to other programs.
  kRefuse,
};

// `navigation-guard`: decides every navigation of the web view's top page.
NavigationDecision navigation_guard(std::string_view url);

// Whether the page may have this address opened with the desktop's default handler.
bool may_open_outside(std::string_view url);

}  // namespace tawindo::startup
