#include "shell/glib_executor.h"

namespace tawindo::shell {
namespace {

using Work = std::function<void()>;

void run_work(gpointer data, gpointer) {
  const std::unique_ptr<Work> work(static_cast<Work*>(data));
  (*work)();
}

gboolean run_once(gpointer data) {
  (*static_cast<Work*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_work(gpointer data) {
  delete static_cast<Work*>(data);
}

}  // namespace

GlibExecutor::GlibExecutor() : pool_(g_thread_pool_new(run_work, nullptr, -1, FALSE, nullptr)) {}

GlibExecutor::~GlibExecutor() {
  // Calls still running (a save dialog left open) must not hold up the program's exit.
  g_thread_pool_free(pool_, TRUE, FALSE);
}

void GlibExecutor::run_on_worker(std::function<void()> work) {
  g_thread_pool_push(pool_, new Work(std::move(work)), nullptr);
}

void GlibExecutor::run_on_main(std::function<void()> work) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new Work(std::move(work)),
                             delete_work);
}

}  // namespace tawindo::shell
