#pragma once

#include <glib.h>

#include "bridge/page_bridge.h"

namespace tawindo::shell {

// Worker calls run on a GLib thread pool without a thread limit, so calls never queue
// behind each other; answers come back through the default main context.
class GlibExecutor final : public bridge::Executor {
 public:
  GlibExecutor();
  ~GlibExecutor() override;
  GlibExecutor(const GlibExecutor&) = delete;
  GlibExecutor& operator=(const GlibExecutor&) = delete;

  void run_on_worker(std::function<void()> work) override;
  void run_on_main(std::function<void()> work) override;

 private:
  GThreadPool* pool_;
};

}  // namespace tawindo::shell
