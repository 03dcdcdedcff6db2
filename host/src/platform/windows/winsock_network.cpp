/*
 * Implements the network back end on Winsock: name lookup, a TCP connect with a time limit, and a
 * connection that sets its send timeout and sends bytes. WinsockNetwork starts Winsock on
 * construction and cleans it up on destruction, so it must outlive every connection it hands out.
 * connect makes the socket non-blocking only while it waits on select for the connection, then
 * returns it to blocking so that later sends obey SO_SNDTIMEO. Every failure becomes a
 * NetworkFailure, with the system's text for Winsock error codes.
 */
#include "platform/windows/winsock_network.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <cstring>

#include "platform/windows/windows_text.h"

namespace tawindo::platform::windows {
namespace {

using commands::NetworkFailure;

NetworkFailure system_failure(int code) {
  return {NetworkFailure::Kind::kSystem, os_error_reason(static_cast<unsigned long>(code))};
}

class WinsockConnection final : public commands::Connection {
 public:
  // Owns the socket from here on. The destructor is the only place it is closed.
  explicit WinsockConnection(SOCKET socket) : socket_(socket) {}
  // No orderly shutdown first: the printer has all it gets.
  ~WinsockConnection() override { closesocket(socket_); }

  std::variant<std::monostate, NetworkFailure> set_send_timeout(
      std::chrono::milliseconds timeout) override {
    // On Windows, SO_SNDTIMEO takes a DWORD of milliseconds rather than a timeval.
    const DWORD milliseconds = static_cast<DWORD>(timeout.count());
    if (setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds),
                   sizeof milliseconds) != 0) {
      return system_failure(WSAGetLastError());
    }
    return std::monostate{};
  }

  std::variant<std::size_t, NetworkFailure> send(const std::uint8_t* bytes,
                                                 std::size_t size) override {
    // This is a single send, which may accept fewer bytes than given. The count it returns tells
    // the caller where to continue.
    const int result =
        ::send(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0);
    if (result == SOCKET_ERROR) {
      const int code = WSAGetLastError();
      // Interruptions and timeouts get their own kinds, so the caller can tell them apart from
      // other errors.
      if (code == WSAEINTR) return NetworkFailure{NetworkFailure::Kind::kInterrupted, {}};
      if (code == WSAETIMEDOUT) return NetworkFailure{NetworkFailure::Kind::kTimedOut, {}};
      return system_failure(code);
    }
    return static_cast<std::size_t>(result);
  }

 private:
  SOCKET socket_;
};

}  // namespace

WinsockNetwork::WinsockNetwork() {
  WSADATA data;
  // `started_` records whether startup succeeded, so WSACleanup is only called to match a
  // successful WSAStartup.
  started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockNetwork::~WinsockNetwork() {
  if (started_) WSACleanup();
}

std::variant<std::vector<commands::ResolvedAddress>, NetworkFailure> WinsockNetwork::resolve(
    const std::string& host, int port) {
  // No family is set in the hints, so the lookup may return both IPv4 and IPv6 addresses.
  ADDRINFOW hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOW* list = nullptr;
  const std::wstring name = widen(host);
  const std::wstring service = std::to_wstring(port);
  const int status = GetAddrInfoW(name.c_str(), service.c_str(), &hints, &list);
  // GetAddrInfoW returns its error code directly rather than through WSAGetLastError.
  if (status != 0) return system_failure(status);
  auto addresses = commands::resolved_addresses(list, AF_INET, AF_INET6);
  // The list is freed right after the conversion, so nothing kept from it may point into it.
  FreeAddrInfoW(list);
  return addresses;
}

std::variant<std::unique_ptr<commands::Connection>, NetworkFailure> WinsockNetwork::connect(
    const commands::ResolvedAddress& address, std::chrono::milliseconds timeout) {
  sockaddr_storage target{};
  // An address longer than sockaddr_storage cannot be a valid socket address, so it is refused
  // before the copy.
  if (address.raw.size() > sizeof target) return system_failure(WSAEFAULT);
  std::memcpy(&target, address.raw.data(), address.raw.size());
  const SOCKET socket = ::socket(target.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return system_failure(WSAGetLastError());
  // Non-blocking for the connect, so it can be given up after `timeout`.
  u_long non_blocking = 1;
  ioctlsocket(socket, FIONBIO, &non_blocking);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&target),
                static_cast<int>(address.raw.size())) == SOCKET_ERROR) {
    const int code = WSAGetLastError();
    // WSAEWOULDBLOCK means the connect is still under way. Any other code is a real failure.
    if (code != WSAEWOULDBLOCK) {
      closesocket(socket);
      return system_failure(code);
    }
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    // On Windows, a failed non-blocking connect is signalled in the exception set, and a
    // successful one in the write set.
    FD_SET(socket, &failed);
    timeval limit{};
    limit.tv_sec = static_cast<long>(timeout.count() / 1000);
    // The timeout is split into seconds and microseconds. For example, 2500 ms gives tv_sec 2 and
    // tv_usec 500000.
    limit.tv_usec = static_cast<long>((timeout.count() % 1000) * 1000);
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    if (ready == 0) {
      closesocket(socket);
      return NetworkFailure{NetworkFailure::Kind::kTimedOut, {}};
    }
    if (ready == SOCKET_ERROR || FD_ISSET(socket, &failed)) {
      int error = ready == SOCKET_ERROR ? WSAGetLastError() : 0;
      if (error == 0) {
        int length = sizeof error;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
      }
      closesocket(socket);
      // If neither select nor SO_ERROR names a cause, the failure is reported as a refused
      // connection.
      return system_failure(error != 0 ? error : WSAECONNREFUSED);
    }
  }
  non_blocking = 0;
  // Back to blocking, so that send waits and is bounded by the send timeout.
  ioctlsocket(socket, FIONBIO, &non_blocking);
  return std::unique_ptr<commands::Connection>(std::make_unique<WinsockConnection>(socket));
}

}  // namespace tawindo::platform::windows
