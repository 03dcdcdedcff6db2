/*
 * Tests GlibExecutor, which runs a work function on another thread and then its end function on
 * the thread that iterates the default GLib main context; shut_down waits a bounded time for work
 * in progress. iterate_until stands in for the main loop by iterating that context without
 * blocking. The tests fix the order: the work runs first and off the main thread, and the end runs
 * on it. After shut_down no end is delivered and no new work starts, and work that outlives the
 * executor keeps its captures alive until it finishes.
 */
#include "shell/glib_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tawindo::shell {
namespace {

using namespace std::chrono_literals;

// Runs the main context until `done` holds or `limit` passes.
template <typename Done>
bool iterate_until(Done done, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Non-blocking iteration plus a 1 ms sleep keeps checking the condition and the deadline even
  // when no source is ready.
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(1ms);
  }
  // The condition is checked once more, so one that became true in the last iteration still
  // counts.
  return done();
}

TEST(GlibExecutor, RunsWorkOffTheMainThreadAndItsEndOnIt) {
  GlibExecutor executor;
  const auto main_thread = std::this_thread::get_id();
  std::atomic<bool> worked_elsewhere = false;
  std::atomic<bool> ended_here = false;
  executor.run_on_worker([&] { worked_elsewhere = std::this_thread::get_id() != main_thread; },
                         [&] { ended_here = std::this_thread::get_id() == main_thread; });
  EXPECT_TRUE(iterate_until([&] { return ended_here.load(); }));
  EXPECT_TRUE(worked_elsewhere);
}

TEST(GlibExecutor, ShutdownLetsARunningCallFinishAndDropsItsEnd) {
  GlibExecutor executor;
  std::promise<void> started;
  std::atomic<bool> finished = false;
  std::atomic<bool> ended = false;
  executor.run_on_worker(
      [&] {
        started.set_value();
        std::this_thread::sleep_for(200ms);
        finished = true;
      },
      [&] { ended = true; });
  started.get_future().wait();
  // The work is already running, so shut_down must wait out its 200 ms sleep and report true well
  // within five seconds.
  EXPECT_TRUE(executor.shut_down(5s));
  EXPECT_TRUE(finished);

  // Nothing new starts once the program is ending.
  std::atomic<bool> late_ran = false;
  executor.run_on_worker([&] { late_ran = true; }, [&] { late_ran = true; });
  // This iterates the full 300 ms, giving any queued end the chance to run, so if none ran it was
  // really dropped.
  iterate_until([] { return false; }, 300ms);
  EXPECT_FALSE(ended) << "answered a page that is gone";
  EXPECT_FALSE(late_ran);
}

TEST(GlibExecutor, AStuckCallIsAbandonedAndOutlivesTheExecutorSafely) {
  std::promise<void> started;
  std::promise<void> release;
  auto held = std::make_shared<int>(42);
  // The watch expires only once the abandoned work and its captured pointer are destroyed, which
  // shows the captures lived past the executor and were freed afterwards.
  std::weak_ptr<int> watch = held;
  std::atomic<int> seen = 0;
  std::atomic<bool> ended = false;
  {
    GlibExecutor executor;
    executor.run_on_worker(
        [&, held = std::move(held), go = release.get_future().share()] {
          started.set_value();
          go.wait();
          seen = *held;
        },
        [&] { ended = true; });
    started.get_future().wait();
    // The work is blocked on the release future, so a 50 ms shutdown gives up and reports false;
    // the executor is then destroyed while the call is still running.
    EXPECT_FALSE(executor.shut_down(50ms));
  }
  // The executor is gone; the call finishes afterwards with what it holds still alive.
  release.set_value();
  EXPECT_TRUE(iterate_until([&] { return watch.expired(); }));
  EXPECT_EQ(seen, 42);
  EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace tawindo::shell
