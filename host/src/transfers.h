// The network transfers under way, so that one can be stopped by its key (a Bible's id)
// and all of them when the window closes.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace velmora {

class Transfers {
 public:
  // The transfers under way by key, each with the flag that stops it.
  using Listed = std::multimap<std::string, std::shared_ptr<std::atomic<bool>>, std::less<>>;

  // One transfer, listed under its key for as long as it lives.
  class Running {
   public:
    Running(Transfers& transfers, std::string key);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool stopped() const { return stopped_->load(); }

   private:
    Transfers& transfers_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    Listed::iterator listed_;  // its entry, which stays valid while others come and go
  };

  // A transfer under `key` was asked for and may wait for a thread before it runs.
  void expect(std::string_view key);
  // Stops the transfers under `key`; when one asked for has not started yet (all transfer
  // threads busy), it ends as soon as it starts. A stop for a transfer already ended is nothing.
  void stop(std::string_view key);
  // Stops every transfer, and every one that starts from now on.
  void stop_all();

 private:
  std::mutex mutex_;
  Listed running_;
  std::multiset<std::string, std::less<>> expected_;  // asked for, not started yet
  std::set<std::string, std::less<>> stopped_early_;
  bool closing_ = false;
};

}  // namespace velmora
