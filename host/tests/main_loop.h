// Stands in for the main loop: tasks handed to it run when the test pumps them.
#pragma once

#include <functional>
#include <mutex>
#include <queue>
#include <thread>

#include "dispatcher.h"

class MainLoop {
 public:
  velmora::Dispatcher::ToMain poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push(std::move(task));
    };
  }
  // Runs handed-over tasks until `done` holds.
  void pump_until(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop();
        }
      }
      if (task)
        task();
      else
        std::this_thread::yield();
    }
  }

 private:
  std::mutex mutex_;
  std::queue<std::function<void()>> tasks_;
};
