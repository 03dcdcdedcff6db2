/*
 * Checks content_security_policy, which builds a semicolon-separated policy from the API origin
 * and from optional tile server and static map origins. The first test fixes the exact text and
 * order of every directive. The others read single directives through directive() and check two
 * things. The API origin is appended to connect-src only when the fixed sources don't already
 * cover it. img-src lists the API, tile and map origins, each named once, and leaves out an absent
 * tile server and an absent or empty map origin.
 */
#include "startup/content_policy.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

// Returns the directive from its name up to, but not including, the next semicolon. For the last
// directive find gives npos and substr clamps the length, so it runs to the end. An unknown name
// gives an empty string; for example, "frame-src" in the first policy yields "frame-src 'none'".
std::string directive(const std::string& policy, const std::string& name) {
  const auto start = policy.find(name + " ");
  if (start == std::string::npos) return {};
  return policy.substr(start, policy.find(';', start) - start);
}

TEST(ContentSecurityPolicy, HasEveryDirectiveInOrder) {
  EXPECT_EQ(content_security_policy("http://127.0.0.1:8787", "https://tile.openstreetmap.org"),
            "default-src 'self'; "
            "script-src 'self'; "
            "style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; "
            "img-src 'self' data: blob: http://127.0.0.1:8787 https://tile.openstreetmap.org; "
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
    // Each of these origins must leave connect-src identical to the one built for a loopback
    // origin, showing nothing was appended.
    EXPECT_EQ(directive(content_security_policy(origin), "connect-src"),
              directive(content_security_policy("http://127.0.0.1:8787"), "connect-src"))
        << origin;
  }
}

TEST(ContentSecurityPolicy, AllowsPicturesFromTheTileServerAndTheApiOnly) {
  const std::string policy =
      content_security_policy("https://api.tawindo.example", "https://tile.openstreetmap.org");
  const auto start = policy.find("img-src ");
  const std::string images = policy.substr(start, policy.find(';', start) - start);
  EXPECT_EQ(
      images,
      "img-src 'self' data: blob: https://api.tawindo.example https://tile.openstreetmap.org");
  // The sandbox's tiles come from the API's own origin: named once.
  const std::string local =
      content_security_policy("http://127.0.0.1:8787", "http://127.0.0.1:8787");
  // When the tile server and the API share an origin, it appears once, so the expected text ends
  // right after it with the semicolon.
  EXPECT_NE(local.find("img-src 'self' data: blob: http://127.0.0.1:8787; "), std::string::npos)
      << local;
  // No tile server configured: no map pictures at all, rather than any origin.
  EXPECT_NE(content_security_policy("http://127.0.0.1:8787")
                .find("img-src 'self' data: blob: http://127.0.0.1:8787; "),
            std::string::npos);
}

TEST(ContentSecurityPolicy, AllowsTheStaticMapProviderOnlyWhenTheBuildNamesOne) {
  const std::string named = directive(
      content_security_policy("https://api.tawindo.example", "https://tile.openstreetmap.org",
                              "https://maps.googleapis.com"),
      "img-src");
  EXPECT_EQ(named,
            "img-src 'self' data: blob: https://api.tawindo.example "
            "https://tile.openstreetmap.org https://maps.googleapis.com");
  // An empty map origin counts as none, and img-src ends at the tile server.
  EXPECT_EQ(
      directive(content_security_policy("https://api.tawindo.example",
                                        "https://tile.openstreetmap.org", ""),
                "img-src"),
      "img-src 'self' data: blob: https://api.tawindo.example https://tile.openstreetmap.org");
}

}  // namespace
}  // namespace tawindo::startup
