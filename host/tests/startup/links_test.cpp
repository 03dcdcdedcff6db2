/*
 * Checks accept_link, which returns a link only when the start arguments hold exactly one and it
 * is a well-formed URL with the tawindo scheme. It also checks read_start_arguments, which strips
 * --automation only in a test build. The rejected cases cover no argument, two links, another
 * scheme, a bare word, a relative query, a path, a space in the host, a newline inside the link,
 * and a scheme that merely begins with the name.
 */
#include "startup/links.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

TEST(AcceptLink, TakesOneTawindoUrl) {
  EXPECT_EQ(accept_link({"tawindo://open?deal=abc123"}), "tawindo://open?deal=abc123");
  // URL schemes are case-insensitive; the link is handed on as it was given.
  EXPECT_EQ(accept_link({"Tawindo://open?deal=abc123"}), "Tawindo://open?deal=abc123");
  // The form without // is accepted too: the scheme and its colon are enough.
  EXPECT_EQ(accept_link({"tawindo:open"}), "tawindo:open");
}

class RejectedArguments : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RejectedArguments, GiveNothing) {
  EXPECT_EQ(accept_link(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    AcceptLink, RejectedArguments,
    testing::Values(std::vector<std::string>{},
                    std::vector<std::string>{"tawindo://open?deal=a", "tawindo://open?deal=b"},
                    std::vector<std::string>{"https://tawindo.example/deal/abc123"},
                    std::vector<std::string>{"tawindo"},
                    std::vector<std::string>{"open?deal=abc123"},
                    std::vector<std::string>{"/home/user/tawindo://x"},
                    std::vector<std::string>{"tawindo://bad host/"},
                    std::vector<std::string>{"tawindo://open\n?deal=abc123"},
                    std::vector<std::string>{"tawindo-app://tawindo.localhost/"}));

TEST(StartArguments, OnlyATestBuildTakesAutomation) {
  const std::vector<std::string> given{"--automation", "tawindo://open?deal=abc123"};
  // A normal build: the option drives nothing and is one argument too many for a link.
  const auto normal = read_start_arguments(given, false);
  EXPECT_FALSE(normal.automation);
  EXPECT_EQ(normal.arguments, given);
  EXPECT_EQ(accept_link(normal.arguments), std::nullopt);

  // In a test build the option is consumed, so the link stands alone and accept_link takes it.
  const auto test_build = read_start_arguments(given, true);
  EXPECT_TRUE(test_build.automation);
  EXPECT_EQ(accept_link(test_build.arguments), "tawindo://open?deal=abc123");
}

}  // namespace
}  // namespace tawindo::startup
