/*
 * Tests print_tcp, which decodes base64 data, trims and resolves the host, connects to one address
 * and sends every byte. Some tests go through the real POSIX network against a loopback Listener;
 * a background task accepts one connection and collects the bytes until the sender closes. A full
 * listen queue stands in for a silent address. FakeNetwork logs each resolve, connect,
 * send-timeout, send and close call and returns scripted outcomes. With it the tests check the
 * chosen address, the default timeouts, retries and partial sends, and the text of each failure.
 */
#include "commands/print_tcp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <thread>

#include "commands/base64.h"
#include "platform/posix/posix_network.h"

namespace tawindo::commands {
namespace {

// Encodes each group of three bytes as four alphabet characters and pads a short last group with
// '='; for example, {1,2,3} gives "AQID" and {1} gives "AQ==".
std::string base64(const Bytes& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits and uses zero for the missing ones, so the first two
    // 6-bit indexes are always valid.
    const std::uint32_t chunk = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kAlphabet[chunk >> 18 & 63];
    out += kAlphabet[chunk >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[chunk >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

// A listening socket on 127.0.0.1 with a port of the system's choosing.
class Listener {
 public:
  // Binds with port zero from the zeroed address, so the system picks a free port that getsockname
  // reads back. The backlog sets how many unaccepted connections can wait.
  explicit Listener(int backlog = 4) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, backlog), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

  // Accepts one connection and reads it to the end.
  std::future<Bytes> receive_one() {
    // Copies the descriptor number, so the task works even if close() runs later.
    return std::async(std::launch::async, [fd = fd_] {
      Bytes received;
      pollfd watch{fd, POLLIN, 0};
      // If no connection arrives within 10 seconds, the result is empty.
      if (::poll(&watch, 1, 10000) != 1) return received;
      const int connection = ::accept(fd, nullptr, nullptr);
      std::uint8_t buffer[65536];
      for (;;) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // A zero return means the sender closed its side, which ends the read. The result is
        // everything sent on that one connection.
        if (n <= 0) break;
        received.insert(received.end(), buffer, buffer + n);
      }
      ::close(connection);
      return received;
    });
  }

 private:
  int fd_;
  int port_ = 0;
};

// Builds a request with the payload base64-encoded; the host is passed through untouched so tests
// can add white space.
PrintTcpRequest to_local(int port, const Bytes& payload, std::string host = "127.0.0.1") {
  return {std::move(host), port, base64(payload)};
}

TEST(PrintTcp, DeliversTheExactBytesToTheListener) {
  Listener listener;
  auto received = listener.receive_one();
  Bytes payload(300000);
  // 300000 bytes spread across many 65536-byte reads; each value is i*7 cut to 8 bits, so index 37
  // holds 3.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
  platform::PosixNetwork network;
  // White space around the host is trimmed.
  const auto result = print_tcp(to_local(listener.port(), payload, " 127.0.0.1\n"), network);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), Json(true));
  // get() waits until the listener has read to the end, which needs print_tcp to have closed its
  // connection.
  EXPECT_EQ(received.get(), payload);
}

TEST(PrintTcp, ZeroBytesConnectAndAnswerTrue) {
  Listener listener;
  auto received = listener.receive_one();
  platform::PosixNetwork network;
  // With no data, the connection is still made and closed, and the answer is still true.
  EXPECT_EQ(print_tcp(to_local(listener.port(), {}), network).value(), Json(true));
  EXPECT_TRUE(received.get().empty());
}

TEST(PrintTcp, ARefusedPortFailsAtOnce) {
  Listener listener;
  const int port = listener.port();
  // Closing the listener leaves the port unused, so the connect is refused at once instead of
  // waiting out a timeout.
  listener.close();
  platform::PosixNetwork network;
  EXPECT_EQ(print_tcp(to_local(port, {1, 2, 3}), network).error(),
            "could not reach the printer at 127.0.0.1:" + std::to_string(port) +
                " \u2014 Connection refused (os error 111)");
  // Port 0 is taken as it is and fails in the connect step.
  EXPECT_EQ(print_tcp(to_local(0, {1}), network).error(),
            "could not reach the printer at 127.0.0.1:0 \u2014 Connection refused (os error 111)");
}

TEST(PrintTcp, AConnectionNotMadeInTimeTimesOut) {
  // A listener whose queue is full drops new connection requests, like a silent address.
  Listener listener(0);
  // Opens up to 16 non-blocking connections. The loop stops at the first one that does not become
  // writable within 200 ms, because then the zero-length queue is full.
  std::vector<int> fillers;
  for (int i = 0; i < 16; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(listener.port()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
    pollfd watch{fd, POLLOUT, 0};
    if (::poll(&watch, 1, 200) == 0) break;  // this one is left waiting: the queue is full
  }
  platform::PosixNetwork network;
  PrintTcpTimeouts timeouts;
  // Shortens the connect wait so the test ends quickly; the fake-network test shows the defaults
  // as 4000 ms to connect and 8000 ms to send.
  timeouts.connect = std::chrono::milliseconds(300);
  EXPECT_EQ(print_tcp(to_local(listener.port(), {1}), network, timeouts).error(),
            "could not reach the printer at 127.0.0.1:" + std::to_string(listener.port()) +
                " \u2014 connection timed out");
  for (const int fd : fillers) ::close(fd);
}

// A scripted network for the paths a real one cannot show on demand.
class FakeNetwork : public Network {
 public:
  // resolve returns this value as is. Each send takes the next outcome from the front of sends,
  // and set_send_timeout returns timeout_result, which reports success unless a test sets a
  // failure.
  std::variant<std::vector<ResolvedAddress>, NetworkFailure> resolved;
  std::vector<std::string> calls;
  std::vector<std::variant<std::size_t, NetworkFailure>> sends;
  std::variant<std::monostate, NetworkFailure> timeout_result;

  std::variant<std::vector<ResolvedAddress>, NetworkFailure> resolve(const std::string& host,
                                                                     int port) override {
    calls.push_back("resolve " + host + " " + std::to_string(port));
    return resolved;
  }
  std::variant<std::unique_ptr<Connection>, NetworkFailure> connect(
      const ResolvedAddress& address, std::chrono::milliseconds timeout) override {
    // Logs the first raw byte as the address's tag, which shows which resolved address was chosen.
    // Connecting always succeeds.
    calls.push_back("connect " + std::to_string(address.raw.at(0)) + " " +
                    std::to_string(timeout.count()));
    return std::make_unique<FakeConnection>(*this);
  }

 private:
  class FakeConnection : public Connection {
   public:
    explicit FakeConnection(FakeNetwork& network) : network_(network) {}
    // Logs "close" on destruction, so tests can see that print_tcp released the connection even
    // after a failure.
    ~FakeConnection() override { network_.calls.push_back("close"); }
    std::variant<std::monostate, NetworkFailure> set_send_timeout(
        std::chrono::milliseconds timeout) override {
      network_.calls.push_back("send timeout " + std::to_string(timeout.count()));
      return network_.timeout_result;
    }
    std::variant<std::size_t, NetworkFailure> send(const std::uint8_t*, std::size_t size) override {
      network_.calls.push_back("send " + std::to_string(size));
      // Each send consumes one scripted outcome, so a test must script as many as print_tcp will
      // send.
      auto next = network_.sends.front();
      network_.sends.erase(network_.sends.begin());
      return next;
    }

   private:
    FakeNetwork& network_;
  };
};

// The single raw byte is only a tag for the fake's log.
ResolvedAddress address(ResolvedAddress::Family family, std::uint8_t tag) {
  return {family, {tag}};
}

TEST(PrintTcp, ConnectsToTheFirstUsableAddressOnlyWithTheFixedTimeouts) {
  FakeNetwork network;
  // The kOther address is skipped and the IPv6 one with tag 2 is tried first; the log shows no
  // second connect.
  network.resolved = std::vector<ResolvedAddress>{address(ResolvedAddress::Family::kOther, 1),
                                                  address(ResolvedAddress::Family::kIpv6, 2),
                                                  address(ResolvedAddress::Family::kIpv4, 3)};
  // An interrupted send is repeated; a partial one continues with the rest.
  network.sends = {NetworkFailure{NetworkFailure::Kind::kInterrupted, {}}, std::size_t{2},
                   std::size_t{1}};
  // "AQID" decodes to 3 bytes. The interrupted first send is retried with all 3, the next send
  // takes 2, the last sends the remaining 1, and then the connection closes.
  EXPECT_EQ(print_tcp({"printer.local", 9100, "AQID"}, network).value(), Json(true));
  EXPECT_EQ(network.calls,
            (std::vector<std::string>{"resolve printer.local 9100", "connect 2 4000",
                                      "send timeout 8000", "send 3", "send 3", "send 1", "close"}));
}

TEST(PrintTcp, NamesEachFailureWithTheHostAsGiven) {
  const NetworkFailure system{NetworkFailure::Kind::kSystem, "Broken pipe (os error 32)"};
  {
    FakeNetwork network;
    network.resolved =
        NetworkFailure{NetworkFailure::Kind::kSystem, "Name or service not known (os error -2)"};
    // The message uses the host with its spaces trimmed, followed by the system's text.
    EXPECT_EQ(print_tcp({" till.example ", 9100, ""}, network).error(),
              "could not look up till.example: Name or service not known (os error -2)");
  }
  {
    FakeNetwork network;
    // An address list with no usable family is reported as naming nothing.
    network.resolved = std::vector<ResolvedAddress>{address(ResolvedAddress::Family::kOther, 1)};
    EXPECT_EQ(print_tcp({"till.example", 9100, ""}, network).error(),
              "till.example does not name anything on this network");
  }
  {
    FakeNetwork network;
    network.resolved = std::vector<ResolvedAddress>{address(ResolvedAddress::Family::kIpv4, 1)};
    // A failure to set the send timeout is returned as the bare system text.
    network.timeout_result = NetworkFailure{NetworkFailure::Kind::kSystem, "Bad file (os error 9)"};
    EXPECT_EQ(print_tcp({"till.example", 9100, "AQID"}, network).error(), "Bad file (os error 9)");
  }
  {
    FakeNetwork network;
    network.resolved = std::vector<ResolvedAddress>{address(ResolvedAddress::Family::kIpv4, 1)};
    // A system failure during send is worded as the printer having stopped listening, and the
    // connection is still closed.
    network.sends = {system};
    EXPECT_EQ(print_tcp({"till.example", 9100, "AQID"}, network).error(),
              "the printer at till.example stopped listening: Broken pipe (os error 32)");
    EXPECT_EQ(network.calls.back(), "close");
  }
  {
    FakeNetwork network;
    network.resolved = std::vector<ResolvedAddress>{address(ResolvedAddress::Family::kIpv4, 1)};
    // A send that takes zero bytes is treated as failure, not retried forever.
    network.sends = {std::size_t{0}};
    EXPECT_EQ(print_tcp({"till.example", 9100, "AQID"}, network).error(),
              "the printer at till.example stopped listening: it took none of the data");
  }
}

TEST(PrintTcp, ChecksDataBeforeTheHost) {
  FakeNetwork network;
  // The bad data is reported even though the host is blank, and neither call reaches the network.
  EXPECT_EQ(print_tcp({"   ", 9100, "A"}, network).error(), "invalid base64 length 1");
  EXPECT_EQ(print_tcp({" \t ", 9100, ""}, network).error(), "no printer address was given");
  EXPECT_TRUE(network.calls.empty());
}

}  // namespace
}  // namespace tawindo::commands
