/*
 * Registers small commands with a Dispatcher and checks on which thread they run, on which thread
 * they are answered and how failures come back. The last test uses WorkerPool directly, to check
 * how it ends. Commands run as tasks answer through the main loop, so those tests pump it until
 * the answer is given. Promises, not delays, fix the order of events between threads.
 */
#include "dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <queue>
#include <thread>

#include "main_loop.h"

using namespace velmora;

namespace {

struct Answer {
  std::optional<Result> result;
  std::optional<std::string> failure;
  // Set together with the result or failure, by the thread that calls the reply.
  std::thread::id answered_on;
  bool given() const { return result || failure; }
};

Reply reply_into(Answer& answer) {
  return {[&answer](Result r) {
            answer.result = std::move(r);
            answer.answered_on = std::this_thread::get_id();
          },
          [&answer](std::string f) {
            answer.failure = std::move(f);
            answer.answered_on = std::this_thread::get_id();
          }};
}

TEST(Dispatcher, UnknownCommandIsRefused) {
  MainLoop loop;
  Dispatcher dispatcher(loop.poster(), 1, 2);
  Answer answer;
  dispatcher.dispatch("format_disk", {}, reply_into(answer));
  ASSERT_TRUE(answer.failure);
  // The message has to name the command, so the failure can be traced to its caller.
  EXPECT_NE(answer.failure->find("format_disk"), std::string::npos);
}

TEST(Dispatcher, MainThreadCommandsRunAtOnceAndTasksRunOnWorkersAnsweringOnTheMainThread) {
  MainLoop loop;
  Dispatcher dispatcher(loop.poster(), 2, 2);
  std::thread::id ran_on;
  // The same function serves both commands, so a difference in ran_on comes from the Runs value
  // alone.
  const auto record = [&ran_on](const Call& call) -> Result {
    ran_on = std::this_thread::get_id();
    return Json{{"echo", call.args["value"]}};
  };
  dispatcher.add("here", Runs::on_main_thread, record);
  dispatcher.add("there", Runs::as_task, record);
  const auto main = std::this_thread::get_id();

  Answer here;
  dispatcher.dispatch("here", {.args = {{"value", 1}}}, reply_into(here));
  ASSERT_TRUE(here.result);  // answered before dispatch returned
  EXPECT_EQ(ran_on, main);
  EXPECT_EQ(std::get<Json>(*here.result).dump(), R"({"echo":1})");

  Answer there;
  dispatcher.dispatch("there", {.args = {{"value", 2}}}, reply_into(there));
  loop.pump_until([&] { return there.given(); });
  // Read only after the answer has come through the loop, when the worker has finished writing it.
  EXPECT_NE(ran_on, main);
  EXPECT_EQ(there.answered_on, main);
  EXPECT_EQ(std::get<Json>(*there.result).dump(), R"({"echo":2})");
}

TEST(Dispatcher, TasksOverlapAndFailuresCarryTheirMessage) {
  MainLoop loop;
  Dispatcher dispatcher(loop.poster(), 2, 2);
  std::promise<void> second_started;
  // Shared so that the command can hold a copy; a plain future can only be moved.
  auto started = second_started.get_future().share();
  // The first task finishes only once the second is running: both must be in flight at once.
  dispatcher.add("wait", Runs::as_task, [started](const Call&) -> Result {
    started.wait();
    throw CommandError("That file name is not allowed.");
  });
  dispatcher.add("signal", Runs::as_task, [&second_started](const Call&) -> Result {
    second_started.set_value();
    return Bytes{1, 2, 3};
  });
  Answer waited, signalled;
  dispatcher.dispatch("wait", {}, reply_into(waited));
  // The first command is already waiting for this one, so tasks run one after another would never
  // get here.
  dispatcher.dispatch("signal", {}, reply_into(signalled));
  loop.pump_until([&] { return waited.given() && signalled.given(); });
  EXPECT_EQ(waited.failure, "That file name is not allowed.");
  EXPECT_EQ(std::get<Bytes>(*signalled.result), (Bytes{1, 2, 3}));
}

// A closed reader ends even while a task hangs, but only after the queued ones ran.
TEST(WorkerPool, FinishingRunsTheQueuedTasksButDoesNotWaitForAStuckOne) {
  {
    WorkerPool pool(2);
    std::atomic<int> done = 0;
    for (int i = 0; i < 20; ++i) pool.submit([&done] { ++done; });
    // The minute is only an upper bound: the wait ends as soon as both threads have ended, and
    // they end only once the queue is empty, so done has to be 20.
    EXPECT_TRUE(pool.finish_within(std::chrono::minutes(1)));
    EXPECT_EQ(done, 20);
  }
  std::promise<void> release;
  WorkerPool pool(1);
  // std::function needs a copyable callable, hence the shared future inside the lambda.
  pool.submit([stuck = release.get_future().share()] { stuck.wait(); });
  // The only thread is held in its task, so the 50 milliseconds run out and the pool still counts
  // it as running.
  EXPECT_FALSE(pool.finish_within(std::chrono::milliseconds(50)));
  // The pool's destructor joins its thread and would wait forever if the task were still held.
  release.set_value();  // so the pool can be destroyed
}

}  // namespace
