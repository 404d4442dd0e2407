// The GTK desktop: GtkApplication gives the single-instance lock (over D-Bus) and hands
// a later launch's command line and working folder to the running copy.
#include <gtk/gtk.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "../platform.h"
#include "web_window.h"

namespace velmora::platform {
namespace {

// Lets a WebDriver session (WebKitWebDriver) drive the real window; the application
// stays unique so a later plain launch still hands its files to the driven window.
constexpr const char* automation_flag = "--automation";

class GtkDesktop final : public Desktop {
 public:
  GtkDesktop(GtkApplication* app, bool automation) : app_(app), automation_(automation) {}

  void run_on_main(std::function<void()> task) override {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer task) -> gboolean {
          (*static_cast<std::function<void()>*>(task))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer task) { delete static_cast<std::function<void()>*>(task); });
  }

  Window& open_window(const WindowSettings& settings, PageSource page, CommandSink commands) override {
    if (!app_) throw std::runtime_error("no display could be opened");
    window_ = std::make_unique<gtk::WebWindow>(
        app_, settings, std::move(page), std::move(commands),
        [this](std::function<void()> task) { run_on_main(std::move(task)); }, automation_);
    return *window_;
  }

 private:
  GtkApplication* app_;
  bool automation_;
  std::unique_ptr<gtk::WebWindow> window_;
};

struct Running {
  Lifecycle lifecycle;
  bool automation;
  std::unique_ptr<GtkDesktop> desktop;
};

Launch launch_of(GApplicationCommandLine* command_line) {
  int count = 0;
  g_auto(GStrv) arguments = g_application_command_line_get_arguments(command_line, &count);
  Launch launch{{arguments, arguments + count}, {}};
  if (const char* folder = g_application_command_line_get_cwd(command_line)) launch.working_folder = folder;
  return launch;
}

int on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer data) {
  auto* running = static_cast<Running*>(data);
  const Launch launch = launch_of(command_line);
  if (running->desktop) {
    running->lifecycle.later_launch(launch);
    return 0;
  }
  running->desktop = std::make_unique<GtkDesktop>(GTK_APPLICATION(app), running->automation);
  return running->lifecycle.first_launch(*running->desktop, launch);
}

bool has_flag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}

}  // namespace

int run_desktop(std::string_view application_id, int argc, char** argv, Lifecycle lifecycle) {
  const std::string id(application_id);
  g_autoptr(GtkApplication) app = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  Running running{std::move(lifecycle), has_flag(argc, argv, automation_flag), nullptr};

  // Without a display GtkApplication ends the process while it registers, so that is
  // found out first and reported as a window that could not be opened.
  if (!gtk_init_check()) {
    GtkDesktop headless(nullptr, false);
    std::vector<std::string> arguments(argv, argv + argc);
    g_autofree char* folder = g_get_current_dir();
    return running.lifecycle.first_launch(headless, {arguments, folder});
  }
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &running);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  running.desktop.reset();
  return status;
}

}  // namespace velmora::platform
