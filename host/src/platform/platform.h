// What the reader needs from the desktop it runs on. Commands and start-up see only
// this; each backend (platform/gtk) supplies it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../dispatcher.h"
#include "../json.h"
#include "../page_files.h"

namespace velmora::platform {

// One launch of the program: its arguments (the program's path first) and working folder.
struct Launch {
  std::vector<std::string> arguments;
  std::filesystem::path working_folder;
};

struct WindowSettings {
  std::string label;
  std::string title;
  std::string page;  // path from the page's root
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// Answers a request for a page path; nothing means there is no such file.
using PageSource = std::function<std::optional<ServedFile>(std::string_view path)>;

// Receives each command the page sends, on the main thread.
using CommandSink = std::function<void(const std::string& name, Call call, Reply reply)>;

class Window {
 public:
  virtual ~Window() = default;
  // Sends a named event to every listener of the page; dropped when it cannot be delivered.
  virtual void send_event(std::string_view name, const Json& payload) = 0;
  // Un-minimizes the window, then gives it the input focus.
  virtual void bring_forward() = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Runs `task` on the main thread's loop; may be called from any thread.
  virtual void run_on_main(std::function<void()> task) = 0;
  // Builds the window and starts loading its page; throws std::runtime_error when it cannot.
  virtual Window& open_window(const WindowSettings& settings, PageSource page, CommandSink commands) = 0;
};

struct Lifecycle {
  // The first launch, with the event loop about to run; answers the exit status to
  // stop with, or 0 to go on.
  std::function<int(Desktop&, const Launch&)> first_launch;
  // Each later launch of the program, handed over by the single-instance lock.
  std::function<void(const Launch&)> later_launch;
};

// Takes the single-instance lock for `application_id` (a later launch hands its
// arguments over and ends), then runs the event loop until the window closes.
int run_desktop(std::string_view application_id, int argc, char** argv, Lifecycle lifecycle);

}  // namespace velmora::platform
