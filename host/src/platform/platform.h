// What the reader needs from the desktop it runs on. Commands and start-up see only
// this; each backend (platform/gtk) supplies it.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// The option that lets a WebDriver session (WebKitWebDriver) drive the window; the backend
// reads it from the arguments it is given.
inline constexpr std::string_view automation_option = "--automation";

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
  std::string content_security_policy;  // sent with every page file
  // How the program names itself to a WebDriver session.
  std::string product_name;
  std::array<int, 3> version{};
};

struct ServedFile {
  std::string content_type;
  std::string body;
};

// How a request's answer goes back to the page: its text, or a failure's message.
struct PageReply {
  std::function<void(std::string text)> done;
  std::function<void(std::string message)> failed;
};

// The reader's side of the page, which the window calls on the main thread.
class PageHost {
 public:
  virtual ~PageHost() = default;
  // The file at a page path; nothing means there is no such file.
  virtual std::optional<ServedFile> serve(std::string_view path) = 0;
  // One request's text as the page sent it; `reply` is answered once, on the main thread.
  virtual void request(std::string_view text, PageReply reply) = 0;
  // The body the page sent to a page path, as it came; false where the path takes none.
  virtual bool receive(std::string_view path, std::string body) = 0;
  // A page starts loading (again), so nothing the page before it asked for is fetched any more.
  virtual void page_loading() = 0;
  // The window is being destroyed: nothing may reach it any more.
  virtual void window_gone() = 0;
  // The reader asked the window to close; false keeps it open until Window::close().
  virtual bool close_requested() { return true; }
};

class Window {
 public:
  virtual ~Window() = default;
  // Hands a named event's JSON text to every listener of the page; dropped when it cannot be delivered.
  virtual void emit(std::string_view name, std::string_view payload) = 0;
  // Hands a message's JSON text to the page's channel `channel`; dropped as above.
  virtual void deliver(int channel, std::string_view message) = 0;
  // Un-minimizes the window, then gives it the input focus.
  virtual void bring_forward() = 0;
  // Closes the window at once.
  virtual void close() = 0;
};

// A save dialog's one file-type filter.
struct FileFilter {
  std::string label;    // shown to the user
  std::string pattern;  // the extension it matches
};

// The desktop's facilities the commands use.
class Services {
 public:
  virtual ~Services() = default;
  // The per-user application-data folder of this program; throws with the platform's text.
  virtual std::filesystem::path application_data_folder() = 0;
  // Shows a folder in the file manager; throws with the opener's text.
  virtual void open_folder(const std::filesystem::path& folder) = 0;
  // The native dialogs block the calling task (never the main thread) until the user
  // answers; nothing means the user cancelled. They throw with the dialog's text.
  virtual std::optional<std::filesystem::path> choose_folder(const std::string& title) = 0;
  virtual std::optional<std::filesystem::path> choose_save_file(const std::string& suggested_name,
                                                                const FileFilter& filter) = 0;
  // Full Unicode upper-casing.
  virtual std::string upper_case(std::string_view text) = 0;
};

struct Lifecycle;

class Desktop : public Services {
 public:
  // Runs `task` on the main thread's loop; may be called from any thread.
  virtual void run_on_main(std::function<void()> task) = 0;
  // Runs `task` on the main thread's loop after `delay`, unless the loop ended first.
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Builds the window and starts loading its page from `host`, which outlives the window;
  // throws std::runtime_error when it cannot.
  virtual Window& open_window(const WindowSettings& settings, PageHost& host) = 0;
  // Watches `folder` in place of any folder watched before, and calls `changed` on the main
  // thread with the name of each file in it that changed, and `back` when the folder is back
  // after it was gone or replaced (what changed meanwhile was not reported); may be called
  // from any thread.
  virtual void watch_folder(const std::filesystem::path& folder, std::function<void(const std::string& name)> changed,
                            std::function<void()> back) = 0;
  // Takes the single-instance lock for `application_id` (a later launch hands its
  // arguments over and ends), then runs the event loop until the window closes.
  virtual int run(std::string_view application_id, int argc, char** argv, Lifecycle lifecycle) = 0;
};

struct Lifecycle {
  // The first launch, with the event loop about to run; answers the exit status to
  // stop with, or 0 to go on.
  std::function<int(Desktop&, const Launch&)> first_launch;
  // Each later launch of the program, handed over by the single-instance lock.
  std::function<void(const Launch&)> later_launch;
};

// The backend's desktop; it outlives everything that uses it.
std::unique_ptr<Desktop> make_desktop();

}  // namespace velmora::platform
