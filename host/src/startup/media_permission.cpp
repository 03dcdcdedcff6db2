#include "startup/media_permission.h"

#include "app/identity.h"
#include "startup/url.h"

namespace tawindo::startup {

bool allow_media_request(std::string_view page_url, MediaRequest request) {
  if (request != MediaRequest::kCamera) return false;
  const auto parts = parse_absolute_url(page_url);
  if (!parts) return false;
  // Exactly the content origin: no port, no other host name under our scheme.
  return parts->scheme == identity::kContentScheme && parts->host == identity::kLocalHostName &&
         !parts->port.has_value();
}

}  // namespace tawindo::startup
