// Runs the page's named commands, on the main thread or on the worker threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "json.h"
#include "platform/command_error.h"
#include "worker_pool.h"

namespace velmora {

// What a command answers: a JSON value, or raw bytes that reach the page as binary data.
using Result = std::variant<Json, Bytes>;

// Sends one message page-ward on a channel the page passed as an argument; any thread may call it.
using Progress = std::function<void(const Json& message)>;

// Sends [done, total] on `progress`; a message the page cannot be sent changes nothing
// about the work being reported.
inline void report_progress(const Progress& progress, std::uint64_t done, std::uint64_t total) {
  try {
    progress(Json::array({done, total}));
  } catch (...) {
  }
}

struct Call {
  Json args = Json::object();
  std::map<std::string, Progress, std::less<>> channels;

  // The text argument `key`; a request without it fails.
  std::string text(const std::string& key) const {
    const auto found = args.find(key);
    if (found == args.end() || !found->is_string()) throw CommandError("The request has no " + key + ".");
    return found->get<std::string>();
  }

  // The channel `key`, or one that sends nowhere when the page passed none.
  Progress channel(const std::string& key) const {
    const auto found = channels.find(key);
    return found != channels.end() ? found->second : [](const Json&) {};
  }
};

struct Reply {
  std::function<void(Result)> done;
  std::function<void(std::string)> failed;
};

// Network transfers run on threads of their own, so that a slow one never holds up a file command.
enum class Runs { on_main_thread, as_task, as_transfer };

class Dispatcher {
 public:
  using Handler = std::function<Result(const Call&)>;
  // Told on the main thread as a call is handed to its threads, where it may wait for one.
  using Queued = std::function<void(const Call&)>;
  // Hands a task to the main thread's loop.
  using ToMain = std::function<void(std::function<void()>)>;

  Dispatcher(ToMain to_main, std::size_t worker_threads, std::size_t transfer_threads);

  void add(std::string name, Runs runs, Handler handler, Queued queued = {});

  // Called on the main thread; `reply` is always answered on the main thread.
  void dispatch(const std::string& name, Call call, Reply reply);

  // See WorkerPool::finish_within; the file commands first, then the transfers.
  bool finish_within(std::chrono::milliseconds grace) {
    const bool files = workers_.finish_within(grace);
    return transfers_.finish_within(grace) && files;
  }

 private:
  struct Command {
    Runs runs;
    Handler handler;
    Queued queued;
  };

  ToMain to_main_;
  std::map<std::string, Command, std::less<>> commands_;
  // Last, so their threads stop before the table goes.
  WorkerPool workers_;
  WorkerPool transfers_;
};

}  // namespace velmora
