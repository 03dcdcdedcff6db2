#include "platform/cups/cups_printing_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "commands/printers.h"

namespace tawindo::platform {
namespace {

using commands::Json;

// Runs against the scheduler and queue that scripts/test-host.sh sets up.
class CupsPrinting : public testing::Test {
 protected:
  void SetUp() override {
    const char* queue = std::getenv("TAWINDO_TEST_CUPS_QUEUE");
    const char* output = std::getenv("TAWINDO_TEST_CUPS_OUTPUT");
    if (queue == nullptr || output == nullptr) {
      GTEST_SKIP() << "no test CUPS queue (scripts/test-host.sh starts one)";
    }
    queue_ = queue;
    output_ = output;
  }

  std::string output_bytes() const {
    std::ifstream in(output_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The queue's device receives the job a moment after the scheduler accepted it.
  std::string wait_for_output(std::size_t size) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string bytes = output_bytes();
    while (bytes.size() < size && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      bytes = output_bytes();
    }
    return bytes;
  }

  std::string queue_;
  std::string output_;
  CupsPrintingSystem cups_;
};

TEST_F(CupsPrinting, ListsTheInstalledQueue) {
  const Json names = commands::list_printers(cups_).value();
  EXPECT_NE(std::find(names.begin(), names.end(), Json(queue_)), names.end()) << names.dump();
}

TEST_F(CupsPrinting, RawBytesArriveUnchanged) {
  const std::string before = output_bytes();
  // ESC @, text, a cash-drawer pulse and a cut, then every byte value once.
  std::string payload("\x1b@Tawindo receipt\n\x1bp\x00\x19\xfa\x1dV\x00", 26);
  for (int i = 0; i < 256; ++i) payload.push_back(static_cast<char>(i));
  const std::string encoded =
      "G0BUYXdpbmRvIHJlY2VpcHQKG3AAGfodVgAAAQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKCkq"
      "KywtLi8wMTIzNDU2Nzg5Ojs8PT4/QEFCQ0RFRkdISUpLTE1OT1BRUlNUVVZXWFlaW1xdXl9gYWJjZGVmZ2hpamtsbW5v"
      "cHFyc3R1dnd4eXp7fH1+f4CBgoOEhYaHiImKi4yNjo+QkZKTlJWWl5iZmpucnZ6foKGio6SlpqeoqaqrrK2ur7CxsrO0"
      "tba3uLm6u7y9vr/AwcLDxMXGx8jJysvMzc7P0NHS09TV1tfY2drb3N3e3+Dh4uPk5ebn6Onq6+zt7u/w8fLz9PX29/j5"
      "+vv8/f7/";
  // The name with white space around it still finds the queue.
  const auto result = commands::print_raw({" " + queue_ + " ", encoded}, cups_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), Json(true));
  const std::string after = wait_for_output(before.size() + payload.size());
  EXPECT_EQ(after.substr(std::min(before.size(), after.size())), payload);
}

TEST_F(CupsPrinting, AnEmptyJobIsAccepted) {
  const auto result = commands::print_raw({queue_, ""}, cups_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), Json(true));
}

TEST_F(CupsPrinting, AnUnknownPrinterIsRefusedAtOpen) {
  const auto result = commands::print_raw({"no-such-printer", "AAAA"}, cups_);
  ASSERT_FALSE(result.ok());
  // 1030 is the printing system's "not found" status.
  EXPECT_EQ(result.error(),
            "the printing system refused to open the printer \"no-such-printer\" (error 1030)");
}

}  // namespace
}  // namespace tawindo::platform
