#include "startup/content_policy.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

TEST(ContentSecurityPolicy, HasEveryDirectiveInOrder) {
  EXPECT_EQ(content_security_policy("http://127.0.0.1:8787"),
            "default-src 'self'; "
            "script-src 'self'; "
            "style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; "
            "img-src 'self' data: blob: https: http://localhost:* http://127.0.0.1:*; "
            "media-src 'self' data: blob: https: http://localhost:* http://127.0.0.1:*; "
            "connect-src 'self' https: http://localhost:* http://127.0.0.1:* ws://localhost:*; "
            "frame-src 'none'; "
            "object-src 'none'; "
            "base-uri 'self'; "
            "form-action 'self'");
}

TEST(ContentSecurityPolicy, AddsAnApiOriginTheFixedSourcesMiss) {
  const std::string policy = content_security_policy("http://192.168.1.20:8787");
  EXPECT_NE(policy.find("ws://localhost:* http://192.168.1.20:8787; frame-src"), std::string::npos)
      << policy;
  // Covered already: any https origin, and loopback http.
  for (const char* origin : {"https://api.tawindo.example", "http://localhost:9000", ""}) {
    EXPECT_EQ(content_security_policy(origin), content_security_policy("http://127.0.0.1:8787"))
        << origin;
  }
}

}  // namespace
}  // namespace tawindo::startup
