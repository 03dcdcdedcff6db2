/*
 * Checks allow_media_request, which decides from the requesting page's URL and the kind of media
 * whether to grant the request. Only the camera is granted, and only to the app's own scheme and
 * host without a port. Every other kind of media is refused, as are other schemes, hosts that
 * merely start with that name, an added port, and about:blank or empty pages.
 */
#include "startup/media_permission.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

struct PermissionCase {
  const char* page;
  MediaRequest request;
  bool allowed;
};

// gtest uses this to name each case in failure output as the page and the request's numeric value,
// instead of a byte dump of the struct.
void PrintTo(const PermissionCase& c, std::ostream* os) {
  *os << c.page << " asking for " << static_cast<int>(c.request);
}

class MediaPermissionDecides : public testing::TestWithParam<PermissionCase> {};

TEST_P(MediaPermissionDecides, OnlyOurPageGetsTheCamera) {
  EXPECT_EQ(allow_media_request(GetParam().page, GetParam().request), GetParam().allowed);
}

constexpr auto kCamera = MediaRequest::kCamera;

INSTANTIATE_TEST_SUITE_P(
    MediaPermission, MediaPermissionDecides,
    testing::Values(
        PermissionCase{"tawindo-app://tawindo.localhost/index.html", kCamera, true},
        PermissionCase{"tawindo-app://tawindo.localhost/", kCamera, true},
        // Our page gets nothing but the camera.
        PermissionCase{"tawindo-app://tawindo.localhost/", MediaRequest::kMicrophone, false},
        PermissionCase{"tawindo-app://tawindo.localhost/", MediaRequest::kCameraAndMicrophone,
                       false},
        PermissionCase{"tawindo-app://tawindo.localhost/", MediaRequest::kScreen, false},
        PermissionCase{"tawindo-app://tawindo.localhost/", MediaRequest::kOther, false},
        // Foreign pages, look-alikes and development servers are refused.
        PermissionCase{"https://evil.example/", kCamera, false},
        PermissionCase{"tawindo-app://evil.example/", kCamera, false},
        PermissionCase{"tawindo-app://tawindo.localhost.evil.example/", kCamera, false},
        PermissionCase{"tawindo-app://tawindo.localhost:8080/", kCamera, false},
        PermissionCase{"http://tawindo.localhost/", kCamera, false},
        PermissionCase{"http://127.0.0.1:5173/", kCamera, false},
        PermissionCase{"about:blank", kCamera, false}, PermissionCase{"", kCamera, false}));

}  // namespace
}  // namespace tawindo::startup
