// A fixed set of threads running queued tasks in arrival order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // finishes the queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

  // Lets the queued tasks finish and waits at most `grace` for every thread to end. False
  // when a task is still running then (stuck on a file or the network): the pool cannot
  // be destroyed without waiting for it, so the caller ends the process instead.
  bool finish_within(std::chrono::milliseconds grace);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ended_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::size_t running_ = 0;  // threads not yet ended
  std::vector<std::thread> threads_;
};

}  // namespace velmora
