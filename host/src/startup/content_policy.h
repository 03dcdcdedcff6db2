#pragma once

#include <string>
#include <string_view>

namespace tawindo::startup {

// The content security policy sent with every file the host serves. The API's origin is
// added to connect-src when the fixed sources do not already cover it. Pictures load only from
// the client itself, the API, the map tile server and the static-map provider the build names.
std::string content_security_policy(std::string_view api_origin, std::string_view tile_origin = {},
                                    std::string_view static_map_origin = {});

}  // namespace tawindo::startup
