/*
 * Takes page requests that arrive wrapped by the relay and checks the sending frame. It then
 * dispatches the request to one of two places: a few operations the bridge answers itself, or the
 * registered HostCommand list, whose prepare step checks the arguments before the call runs on the
 * main thread or a worker. Every branch of handle ends by passing the text made by encode to
 * reply. accept_arguments and event_script push new links into the page through the shell.
 */
#include "bridge/page_bridge.h"

#include <algorithm>
#include <memory>

#include "app/identity.h"
#include "commands/arguments.h"
#include "startup/links.h"
#include "startup/navigation_guard.h"

namespace tawindo::bridge {
namespace {

// The id is echoed as given, or null when the request could not be read, so the page can match the
// answer to its promise.
std::string encode(const Json& id, const commands::CommandResult& result) {
  Json answer = {{"id", id}, {"ok", result.ok()}};
  if (result.ok()) {
    answer["value"] = result.value();
  } else {
    answer["error"] = result.error();
  }
  // Texts from the system may carry bytes that are not UTF-8; they must not lose the answer.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Wraps fail so that every refusal made here reads the same way.
commands::CommandResult refuse(std::string text) {
  return commands::fail(std::move(text));
}

}  // namespace

// Both the event name and the payload are JSON-encoded, so quotes in them cannot end the script's
// strings. The leading test makes the script do nothing when the page has not yet set up
// window.__TAWINDO__.
std::string event_script(std::string_view event, const Json& payload) {
  const Json name = std::string(event);
  return "window.__TAWINDO__&&window.__TAWINDO__._emit(" +
         name.dump(-1, ' ', false, Json::error_handler_t::replace) + "," +
         payload.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
}

PageBridge::PageBridge(std::vector<commands::HostCommand> commands, HostShell& shell,
                       Executor& executor, std::string development_origin)
    : commands_(std::move(commands)),
      shell_(shell),
      executor_(executor),
      development_origin_(std::move(development_origin)) {}

bool PageBridge::trusts_origin(std::string_view origin) const {
  // Exact string comparison; an empty development origin never matches, not even an empty origin.
  if (origin == identity::kContentOrigin) return true;
  return !development_origin_.empty() && origin == development_origin_;
}

void PageBridge::accept_arguments(const std::vector<std::string>& arguments) {
  const auto link = startup::accept_link(arguments);
  if (!link) return;
  // An accepted link replaces all earlier links rather than joining them.
  links_ = {*link};
  shell_.run_in_page(event_script(kNewLinkEvent, Json::array({*link})));
}

commands::CommandResult PageBridge::run_host_operation(const std::string& name, const Json& args,
                                                       bool& handled) {
  // Set first and cleared only at the end, where no built-in name matched, so handle falls through
  // to the command table.
  handled = true;
  const commands::Arguments arguments(name, args);
  if (name == "host_version") return Json(std::string(identity::kVersion));
  // Null before any link arrives, otherwise the one-element array of the latest link.
  if (name == "current_links") return links_.empty() ? Json(nullptr) : Json(links_);
  if (name == "listen") {
    auto event = arguments.text("event");
    if (!event) return refuse(event.error());
    if (event.value() != kNewLinkEvent) {
      return refuse("the host has no event named \"" + event.value() + "\"");
    }
    // Each listen gets the next number from 1 upward; unlisten answers null without checking which
    // number it is given.
    return Json(next_subscription_++);
  }
  if (name == "unlisten") return Json(nullptr);
  if (name == "open_url") {
    auto url = arguments.text("url");
    if (!url) return refuse(url.error());
    if (!startup::may_open_outside(url.value())) {
      return refuse("the host opens only https, http, mailto, tel and sms addresses");
    }
    shell_.open_outside(url.value());
    return Json(nullptr);
  }
  if (name == "show_message") {
    auto message = arguments.text("message");
    if (!message) return refuse(message.error());
    shell_.show_message(message.value());
    return Json(nullptr);
  }
  handled = false;
  return Json(nullptr);
}

void PageBridge::handle(std::string_view envelope, Reply reply) {
  // Parsing without exceptions yields a discarded value on bad input; that value is not an object,
  // so every member reads as null.
  const Json wrapped = Json::parse(envelope, nullptr, false);
  const auto member = [&](const char* name) {
    return wrapped.is_object() && wrapped.contains(name) ? wrapped[name] : Json(nullptr);
  };
  const Json origin = member("origin");
  const Json top = member("top");
  const Json message = member("request");
  // The request travels as a string holding JSON, so it is parsed a second time.
  Json request =
      message.is_string() ? Json::parse(message.get<std::string>(), nullptr, false) : Json();
  // The id is read before the caller check so that even a refusal can be matched by the page.
  const Json id = request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
  // `top` must be exactly true; a missing or non-boolean value refuses the request.
  if (top != Json(true) || !origin.is_string() || !trusts_origin(origin.get<std::string>())) {
    reply(encode(id, refuse("this page may not use the Tawindo host")));
    return;
  }
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string()) {
    reply(encode(id, refuse("the host could not read that request")));
    return;
  }
  const std::string name = request["command"].get<std::string>();
  const Json args = request.contains("args") ? request["args"] : Json::object();

  bool handled = false;
  // Built-in names are tried before the command table, so a command sharing one of those names
  // would never be reached.
  auto operation = run_host_operation(name, args, handled);
  if (handled) {
    reply(encode(id, operation));
    return;
  }
  const auto command = std::find_if(commands_.begin(), commands_.end(),
                                    [&](const auto& entry) { return entry.name == name; });
  if (command == commands_.end()) {
    reply(encode(id, refuse("the host has no command named \"" + name + "\"")));
    return;
  }
  // Argument checks run here on the main thread; a worker only ever receives a call whose request
  // already parsed.
  auto prepared = command->prepare(args);
  if (!prepared) {
    reply(encode(id, refuse(prepared.error())));
    return;
  }
  if (command->runs_on == commands::RunsOn::kMainThread) {
    reply(encode(id, prepared.value()()));
    return;
  }
  // The answer is made on the worker and handed to the page on the main thread.
  auto answer = std::make_shared<std::string>();
  executor_.run_on_worker(
      [call = std::move(prepared.value()), answer, id] { *answer = encode(id, call()); },
      [reply = std::move(reply), answer]() mutable { reply(std::move(*answer)); });
}

}  // namespace tawindo::bridge
