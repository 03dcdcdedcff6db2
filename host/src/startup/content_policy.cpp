#include "startup/content_policy.h"

#include <algorithm>
#include <vector>

#include "startup/url.h"

namespace tawindo::startup {
namespace {

constexpr std::string_view kLoopbackHttp = "http://localhost:* http://127.0.0.1:*";

bool covered_by_fixed_sources(std::string_view origin) {
  const auto parts = parse_absolute_url(origin);
  if (!parts) return true;
  if (parts->scheme == "https") return true;
  return parts->scheme == "http" && (parts->host == "localhost" || parts->host == "127.0.0.1");
}

}  // namespace

std::string content_security_policy(std::string_view api_origin, std::string_view tile_origin,
                                    std::string_view static_map_origin) {
  // The page bridge is a script message handler and the injected scripts are user scripts;
  // neither is subject to the policy, so no channel scheme or script hashes are needed.
  const std::string media = std::string("'self' data: blob: https: ") + std::string(kLoopbackHttp);
  // Pictures come from the API (products, avatars, status posts), the map tiles and, when the
  // build names one, the static-map provider only.
  std::string images = "'self' data: blob:";
  std::vector<std::string_view> named;
  for (const std::string_view origin : {api_origin, tile_origin, static_map_origin}) {
    if (origin.empty() || std::find(named.begin(), named.end(), origin) != named.end()) continue;
    named.push_back(origin);
    images.append(" ").append(origin);
  }
  std::string connect =
      std::string("'self' https: ") + std::string(kLoopbackHttp) + " ws://localhost:*";
  if (!api_origin.empty() && !covered_by_fixed_sources(api_origin)) {
    connect += " ";
    connect += api_origin;
  }
  return "default-src 'self'; "
         "script-src 'self'; "
         "style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; "
         "img-src " +
         images +
         "; "
         "media-src " +
         media +
         "; "
         "connect-src " +
         connect +
         "; "
         "frame-src 'none'; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "form-action 'self'";
}

}  // namespace tawindo::startup
