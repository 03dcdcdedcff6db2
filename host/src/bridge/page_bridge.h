#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/host_commands.h"

namespace tawindo::bridge {

using commands::Json;

// Runs work off the main thread and brings its end back. Once the program is shutting down, new
// work is not started and `then` is dropped unrun.
class Executor {
 public:
  virtual ~Executor() = default;
  // `work` on a worker thread, then `then` on the main thread.
  virtual void run_on_worker(std::function<void()> work, std::function<void()> then) = 0;
};

// What the bridge asks of the window around it.
class HostShell {
 public:
  virtual ~HostShell() = default;
  // Hands the address to the desktop's default handler; failures are ignored.
  virtual void open_outside(const std::string& url) = 0;
  // A message box owned by the main window; returns without waiting for it to close.
  virtual void show_message(const std::string& text) = 0;
  // Runs a script in the current page.
  virtual void run_in_page(const std::string& script) = 0;
};

inline constexpr std::string_view kNewLinkEvent = "new-link";

// The page's way to the host: checks the caller, the permission set and the arguments, runs the
// operation where it belongs and answers each request exactly once.
//
// The page sends {"id", "command", "args"}; the host answers {"id", "ok", "value" | "error"}.
// The request reaches the host wrapped by the relay script, which runs where the page's own
// scripts cannot reach, in the frame that sent it: {"origin", "top", "request"}, where `origin`
// is that frame's origin when it sent the request and `top` whether it is the main frame. The
// caller is decided from these alone: the web view's address may already be the next page's.
class PageBridge {
 public:
  using Reply = std::function<void(std::string answer)>;

  // `development_origin` (empty when off) is the loopback origin of the development server,
  // whose pages may use the bridge too.
  PageBridge(std::vector<commands::HostCommand> commands, HostShell& shell, Executor& executor,
             std::string development_origin = {});

  // Called on the main thread with what the relay sent.
  void handle(std::string_view envelope, Reply reply);

  // Arguments of this run or of a second start (the program itself excluded). An accepted
  // link becomes the current links and is announced to the page.
  void accept_arguments(const std::vector<std::string>& arguments);

  const std::vector<std::string>& current_links() const { return links_; }
  // Only the host's own origin, and the development server's when there is one.
  bool trusts_origin(std::string_view origin) const;

 private:
  commands::CommandResult run_host_operation(const std::string& name, const Json& args,
                                             bool& handled);

  std::vector<commands::HostCommand> commands_;
  HostShell& shell_;
  Executor& executor_;
  std::string development_origin_;
  std::vector<std::string> links_;
  long long next_subscription_ = 1;
};

// The script that delivers a host event to the page's listeners.
std::string event_script(std::string_view event, const Json& payload);

}  // namespace tawindo::bridge
