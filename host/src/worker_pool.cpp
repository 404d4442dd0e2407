/*
 * Runs queued tasks on a fixed set of threads that share one queue, one stop flag and one count of
 * live threads, all guarded by mutex_. Setting the flag lets the threads drain the queue before
 * they end.
 */
#include "worker_pool.h"

namespace velmora {

WorkerPool::WorkerPool(std::size_t threads) : running_(threads) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool WorkerPool::finish_within(std::chrono::milliseconds grace) {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  return ended_.wait_for(lock, grace, [this] { return running_ == 0; });
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // An empty queue here implies stopping_, since the wait lets nothing else through; tasks
      // still queued at the stop therefore run first.
      if (tasks_.empty()) {
        --running_;
        ended_.notify_all();
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs without the lock, so other threads can take tasks and this one may submit more.
    task();
  }
}

}  // namespace velmora
