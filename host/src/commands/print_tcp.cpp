/*
 * Sends a base64 print payload straight to a network printer over one TCP connection.
 * parse_print_tcp checks the arguments into a PrintTcpRequest; print_tcp then decodes the data,
 * trims and resolves the host, connects to the first IPv4 or IPv6 answer, sets a send timeout and
 * calls send until every byte is taken. Each failure comes back as a fail text naming the host;
 * success answers true.
 */
#include "commands/print_tcp.h"

#include <algorithm>
#include <limits>

#include "commands/arguments.h"
#include "commands/base64.h"
#include "commands/printers.h"

namespace tawindo::commands {
namespace {

// Each send call is given at most this many bytes, the largest 32-bit signed value; the loop below
// makes further calls for the rest.
constexpr std::size_t kLargestSend = std::numeric_limits<std::int32_t>::max();

}  // namespace

Outcome<PrintTcpRequest> parse_print_tcp(const Json& args) {
  using Result = Outcome<PrintTcpRequest>;
  const Arguments arguments("print_tcp", args);
  // The checks run in argument order, so the first bad argument is the one reported.
  if (auto error = arguments.shape_error()) return Result::failure(*error);
  auto host = arguments.text("host");
  if (!host) return Result::failure(host.error());
  auto port = arguments.port("port");
  if (!port) return Result::failure(port.error());
  auto data = arguments.text("data");
  if (!data) return Result::failure(data.error());
  return PrintTcpRequest{std::move(host.value()), port.value(), std::move(data.value())};
}

CommandResult print_tcp(const PrintTcpRequest& request, Network& network,
                        const PrintTcpTimeouts& timeouts) {
  // The data is decoded before any network work, so bad base64 fails without a lookup or a
  // connection.
  auto payload = decode_base64(request.data);
  if (!payload) return fail(payload.error());
  // Unicode white space is dropped at both ends, so a host of only spaces becomes empty here.
  const std::string host = trim_white_space(request.host);
  if (host.empty()) return fail("no printer address was given");

  auto resolved = network.resolve(host, request.port);
  if (const auto* failure = std::get_if<NetworkFailure>(&resolved)) {
    return fail("could not look up " + host + ": " + failure->reason);
  }
  const auto& addresses = std::get<std::vector<ResolvedAddress>>(resolved);
  // Answers of another family are skipped; the resolver's order decides which of the rest comes
  // first.
  const auto first = std::find_if(addresses.begin(), addresses.end(), [](const auto& address) {
    return address.family != ResolvedAddress::Family::kOther;
  });
  if (first == addresses.end()) return fail(host + " does not name anything on this network");

  // Only the first address is tried: a printer answers on one address or not at all.
  auto connected = network.connect(*first, timeouts.connect);
  if (const auto* failure = std::get_if<NetworkFailure>(&connected)) {
    // A timeout carries an empty reason, so it gets its own wording; the other kinds use the
    // system's message.
    const std::string reason =
        failure->kind == NetworkFailure::Kind::kTimedOut ? "connection timed out" : failure->reason;
    return fail("could not reach the printer at " + host + ":" + std::to_string(request.port) +
                " \u2014 " + reason);
  }
  // The connection is owned here and goes away on every return below.
  const auto connection = std::move(std::get<std::unique_ptr<Connection>>(connected));

  const auto timeout_set = connection->set_send_timeout(timeouts.send);
  if (const auto* failure = std::get_if<NetworkFailure>(&timeout_set)) return fail(failure->reason);

  const Bytes& bytes = payload.value();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const std::size_t chunk = std::min(bytes.size() - sent, kLargestSend);
    const auto result = connection->send(bytes.data() + sent, chunk);
    if (const auto* failure = std::get_if<NetworkFailure>(&result)) {
      // An interrupted call took nothing, so the same chunk is tried again with `sent` unchanged.
      if (failure->kind == NetworkFailure::Kind::kInterrupted) continue;
      return fail("the printer at " + host + " stopped listening: " + failure->reason);
    }
    const std::size_t taken = std::get<std::size_t>(result);
    // A call that takes zero bytes would never advance `sent`, so it ends the loop as a failure
    // instead of repeating forever.
    if (taken == 0) {
      return fail("the printer at " + host + " stopped listening: it took none of the data");
    }
    // Partial sends advance the offset: for 10 bytes, if send takes 6, the next call gets the
    // remaining 4 starting at offset 6.
    sent += taken;
  }
  return Json(true);
}

}  // namespace tawindo::commands
