#pragma once

#include <string_view>

namespace tawindo::startup {

enum class MediaRequest {
  kCamera,
  kMicrophone,
  kCameraAndMicrophone,
  kScreen,
  // Anything that is not a capture device (position, notifications, …).
  kOther,
};

// `media-permission`: whether the page at `page_url` may use what it asks for. Only our own
// client, served from the content origin, gets the camera (the QR scanner and ID pictures);
// every other page and every other device is refused.
bool allow_media_request(std::string_view page_url, MediaRequest request);

}  // namespace tawindo::startup
