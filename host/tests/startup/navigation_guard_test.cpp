#include "startup/navigation_guard.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

struct GuardCase {
  const char* url;
  NavigationDecision decision;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
  *os << c.url;
}

class NavigationGuardDecides : public testing::TestWithParam<GuardCase> {};

TEST_P(NavigationGuardDecides, AsItsRulesSay) {
  EXPECT_EQ(navigation_guard(GetParam().url), GetParam().decision) << GetParam().url;
}

constexpr auto kAllow = NavigationDecision::kAllow;
constexpr auto kOutside = NavigationDecision::kOpenOutside;
constexpr auto kRefuse = NavigationDecision::kRefuse;

INSTANTIATE_TEST_SUITE_P(
    NavigationGuard, NavigationGuardDecides,
    testing::Values(
        // Rule 1: the host's own content and the page's own kinds of documents.
        GuardCase{"tawindo-app://tawindo.localhost/index.html", kAllow},
        GuardCase{"about:blank", kAllow},
        GuardCase{"blob:tawindo-app://tawindo.localhost/1", kAllow},
        GuardCase{"data:text/html,hi", kAllow},
        // Rule 2: loopback on any port (development servers), and the local host name.
        GuardCase{"http://127.0.0.1:5173/", kAllow}, GuardCase{"http://localhost:8787/v1", kAllow},
        GuardCase{"https://LOCALHOST/", kAllow}, GuardCase{"http://tawindo.localhost/", kAllow},
        // Rule 3: everything else leaves for the default handler...
        GuardCase{"https://tawindo.example/terms", kOutside},
        GuardCase{"http://127.0.0.1.evil.example/", kOutside},
        GuardCase{"http://localhost@evil.example/", kOutside},
        GuardCase{"mailto:help@tawindo.example", kOutside},
        GuardCase{"tel:+254700000000", kOutside}, GuardCase{"sms:+254700000000", kOutside},
        // ...except addresses the page may not have opened outside, which are dropped.
        GuardCase{"file:///etc/passwd", kRefuse}, GuardCase{"ftp://files.example/", kRefuse},
        GuardCase{"tawindo://open?deal=abc123", kRefuse}, GuardCase{"not a url", kRefuse}));

TEST(MayOpenOutside, OnlyTheFivePrefixes) {
  for (const char* url : {"https://a.example/", "http://a.example/", "mailto:a@b.example",
                          "tel:+254700000000", "sms:+254700000000"}) {
    EXPECT_TRUE(may_open_outside(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "ftp://a.example/", "javascript:alert(1)",
                          "HTTPS://a.example/", "smb://server/share", ""}) {
    EXPECT_FALSE(may_open_outside(url)) << url;
  }
}

}  // namespace
}  // namespace tawindo::startup
