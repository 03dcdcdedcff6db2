#pragma once

#include <glib.h>

#include <chrono>
#include <memory>

#include "bridge/page_bridge.h"

namespace tawindo::shell {

// Runs `function` on the main thread, from its loop; `destroy` is called there too.
void post_to_main(GSourceFunc function, gpointer data, GDestroyNotify destroy = nullptr);

// Worker calls run on a GLib thread pool without a thread limit, so calls never queue
// behind each other; their ends come back through the default main context.
class GlibExecutor final : public bridge::Executor {
 public:
  GlibExecutor();
  ~GlibExecutor() override;
  GlibExecutor(const GlibExecutor&) = delete;
  GlibExecutor& operator=(const GlibExecutor&) = delete;

  void run_on_worker(std::function<void()> work, std::function<void()> then) override;

  // Called on the main thread when the program ends: no new work starts, no end of a call runs
  // any more, and calls already running get up to `grace` to finish (a receipt halfway to the
  // printer). A call still running after that is abandoned: it keeps what it holds and its end
  // is dropped. Answers whether every call finished.
  bool shut_down(std::chrono::milliseconds grace);

  // What the executor shares with its calls.
  struct State;

 private:
  std::shared_ptr<State> state_;
  GThreadPool* pool_;
};

}  // namespace tawindo::shell
