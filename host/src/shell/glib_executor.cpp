#include "shell/glib_executor.h"

#include <condition_variable>
#include <mutex>

namespace tawindo::shell {

// Shared with every call, so a call abandoned at shutdown never reaches a destroyed executor.
struct GlibExecutor::State {
  std::mutex mutex;
  std::condition_variable idle;
  bool closed = false;
  int running = 0;

  bool is_closed() {
    const std::lock_guard lock(mutex);
    return closed;
  }
};

namespace {

using Work = std::function<void()>;

struct Call {
  std::shared_ptr<GlibExecutor::State> state;
  Work work;
  Work then;
};

gboolean finish_on_main(gpointer data) {
  auto* call = static_cast<Call*>(data);
  if (!call->state->is_closed()) call->then();
  return G_SOURCE_REMOVE;
}

void delete_call(gpointer data) {
  delete static_cast<Call*>(data);
}

void run_call(gpointer data, gpointer) {
  auto* call = static_cast<Call*>(data);
  // Work that had not started when the program began to end is not started at all.
  if (!call->state->is_closed()) call->work();
  {
    const std::lock_guard lock(call->state->mutex);
    --call->state->running;
  }
  call->state->idle.notify_all();
  // The end always goes to the main thread, even when it will be dropped: it may hold objects
  // of the web view, which must not be released on this thread.
  post_to_main(finish_on_main, call, delete_call);
}

}  // namespace

void post_to_main(GSourceFunc function, gpointer data, GDestroyNotify destroy) {
  // Not g_main_context_invoke: once the main loop has stopped, that runs the function at once
  // on the calling thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, function, data, destroy);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

GlibExecutor::GlibExecutor()
    : state_(std::make_shared<State>()),
      pool_(g_thread_pool_new(run_call, nullptr, -1, FALSE, nullptr)) {}

GlibExecutor::~GlibExecutor() {
  shut_down(std::chrono::milliseconds(0));
  // Calls still running (a save dialog left open) must not hold up the program's exit; the pool
  // goes away with the last of them.
  g_thread_pool_free(pool_, TRUE, FALSE);
}

void GlibExecutor::run_on_worker(std::function<void()> work, std::function<void()> then) {
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    ++state_->running;
  }
  g_thread_pool_push(pool_, new Call{state_, std::move(work), std::move(then)}, nullptr);
}

bool GlibExecutor::shut_down(std::chrono::milliseconds grace) {
  std::unique_lock lock(state_->mutex);
  state_->closed = true;
  return state_->idle.wait_for(lock, grace, [this] { return state_->running == 0; });
}

}  // namespace tawindo::shell
