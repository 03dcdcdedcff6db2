/*
 * Tests that parse_absolute_url splits absolute URLs into lowercased scheme, host and port, and
 * that origin_of cuts a URL down to its origin string, or to an empty string when it has none.
 */
#include "startup/url.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

TEST(UrlParts, ReadsSchemeHostAndPort) {
  // Userinfo before the at sign is skipped, so the host comes from after it.
  const auto parts = parse_absolute_url("HTTP://User:pw@Example.COM:8080/path?q#f");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->scheme, "http");
  EXPECT_EQ(parts->host, "example.com");
  EXPECT_EQ(parts->port, 8080);

  const auto ipv6 = parse_absolute_url("http://[::1]:5173/");
  ASSERT_TRUE(ipv6);
  EXPECT_EQ(ipv6->host, "[::1]");
  EXPECT_EQ(ipv6->port, 5173);

  // Rejected: a port above 65535, an empty host, and a scheme not starting with a letter.
  EXPECT_FALSE(parse_absolute_url("http://example.com:99999/"));
  EXPECT_FALSE(parse_absolute_url("http:///path"));
  EXPECT_FALSE(parse_absolute_url("1http://example.com/"));
}

TEST(OriginOf, DropsPathAndDefaultPort) {
  EXPECT_EQ(origin_of("http://127.0.0.1:8787/v1"), "http://127.0.0.1:8787");
  // Port 443 is the https default, so it is left out of the origin.
  EXPECT_EQ(origin_of("https://api.tawindo.example:443/v1"), "https://api.tawindo.example");
  EXPECT_EQ(origin_of("https://API.tawindo.example:8443"), "https://api.tawindo.example:8443");
  // A custom scheme gives the same empty result as unparseable text.
  EXPECT_EQ(origin_of("tawindo://open"), "");
  EXPECT_EQ(origin_of("not a url"), "");
}

}  // namespace
}  // namespace tawindo::startup
