#pragma once

#include <string>
#include <string_view>

namespace tawindo::startup {

// The content security policy sent with every file the host serves. The API's origin is
// added to connect-src when the fixed sources do not already cover it.
std::string content_security_policy(std::string_view api_origin);

}  // namespace tawindo::startup
