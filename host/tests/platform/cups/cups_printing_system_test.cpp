#include "platform/cups/cups_printing_system.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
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

// A scheduler address on this computer that never answers: a listener whose queue is full (a
// connection is never made) or one that takes the connection and stays silent.
class SilentScheduler {
 public:
  explicit SilentScheduler(bool takes_connections) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener_, takes_connections ? 8 : 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // With a queue of nothing, one waiting connection fills it: later ones are never made.
    if (!takes_connections) {
      filler_ = socket(AF_INET, SOCK_STREAM, 0);
      connect(filler_, reinterpret_cast<sockaddr*>(&address), length);
    }
  }
  ~SilentScheduler() {
    if (filler_ >= 0) close(filler_);
    close(listener_);
  }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

class UnansweringScheduler : public testing::TestWithParam<bool> {};

// The list is asked on the main thread: a scheduler that does not answer lists nothing, and
// does so long before the 30 seconds a connection may otherwise wait (the guard below only
// keeps a hang from holding up the run).
TEST_P(UnansweringScheduler, ListsNothingWithoutHoldingTheCaller) {
  const SilentScheduler scheduler(GetParam());
  auto listing = std::async(std::launch::async, [server = scheduler.server()] {
    cupsSetServer(server.c_str());
    CupsPrintingSystem cups;
    return commands::list_printers(cups).value();
  });
  ASSERT_EQ(listing.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the list waited on a scheduler that does not answer";
  EXPECT_EQ(listing.get(), Json::array());
}

INSTANTIATE_TEST_SUITE_P(CupsPrinting, UnansweringScheduler, testing::Bool(), [](const auto& info) {
  return info.param ? "TakesTheConnection" : "NeverConnects";
});

}  // namespace
}  // namespace tawindo::platform
