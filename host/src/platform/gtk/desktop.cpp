// The GTK desktop: GtkApplication gives the single-instance lock (over D-Bus) and hands
// a later launch's command line and working folder to the running copy.
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "../command_error.h"
#include "../gio/folder_watch.h"
#include "../platform.h"
#include "dialogs.h"
#include "folders.h"
#include "toolkit.h"
#include "web_window.h"

namespace velmora::platform {
namespace {

Launch launch_of(GApplicationCommandLine* command_line) {
  int count = 0;
  g_auto(GStrv) arguments = g_application_command_line_get_arguments(command_line, &count);
  Launch launch{{arguments, arguments + count}, {}};
  if (const char* folder = g_application_command_line_get_cwd(command_line)) launch.working_folder = folder;
  return launch;
}

bool has_flag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == flag) return true;
  return false;
}

class GtkDesktop final : public Desktop {
 public:
  // Always queued: once the loop has ended, GLib would otherwise run a worker's task on
  // the worker itself, answering a window that is gone.
  void run_on_main(std::function<void()> task) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer task) -> gboolean {
          (*static_cast<std::function<void()>*>(task))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer task) { delete static_cast<std::function<void()>*>(task); });
  }

  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer task) -> gboolean {
          (*static_cast<std::function<void()>*>(task))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer task) { delete static_cast<std::function<void()>*>(task); });
  }

  Window& open_window(const WindowSettings& settings, PageHost& host) override {
    if (!app_) throw std::runtime_error("no display could be opened");
    window_ = std::make_unique<gtk::WebWindow>(app_, settings, host, automation_);
    return *window_;
  }

  void watch_folder(const std::filesystem::path& folder, std::function<void(const std::string&)> changed,
                    std::function<void()> back) override {
    run_on_main([this, folder, changed = std::move(changed), back = std::move(back)]() mutable {
      watch_.reset();  // the old folder first, so its last reports are not mixed in
      watch_ = std::make_unique<gio::FolderWatch>(folder, std::move(changed), std::move(back));
    });
  }

  int run(std::string_view application_id, int argc, char** argv, Lifecycle lifecycle) override {
    application_id_ = application_id;
    lifecycle_ = std::move(lifecycle);
    // Without a display GtkApplication ends the process while it registers, so that is
    // found out first and reported as a window that could not be opened.
    // The desktop entry, the window's class and its icon all go by the application id.
    g_set_prgname(application_id_.c_str());
    if (!gtk::open_display()) {
      g_autofree char* folder = g_get_current_dir();
      return lifecycle_.first_launch(*this, {{argv, argv + argc}, folder});
    }
    gtk_window_set_default_icon_name(application_id_.c_str());
    // A driven window's application stays unique, so a later plain launch still hands its
    // files to it.
    automation_ = has_flag(argc, argv, automation_option);
    g_autoptr(GtkApplication) app = gtk_application_new(application_id_.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(app, "command-line", G_CALLBACK(&GtkDesktop::on_command_line), this);
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    cancel_choices();  // a task waiting on a dialog must not keep the program from ending
    watch_.reset();
    window_.reset();
    app_ = nullptr;
    return status;
  }

  std::filesystem::path application_data_folder() override {
    return gtk::data_folder(application_id_.c_str());
  }

  void open_folder(const std::filesystem::path& folder) override {
    g_autoptr(GFile) file = g_file_new_for_path(folder.c_str());
    g_autofree char* address = g_file_get_uri(file);
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(address, nullptr, &error)) throw CommandError(error->message);
  }

  std::optional<std::filesystem::path> choose_folder(const std::string& title) override {
    return wait_for_choice(
        [this, title](gtk::ChoiceDone done) { gtk::show_folder_chooser(parent(), title, std::move(done)); });
  }

  std::optional<std::filesystem::path> choose_save_file(const std::string& suggested_name,
                                                        const FileFilter& filter) override {
    return wait_for_choice([this, suggested_name, filter](gtk::ChoiceDone done) {
      gtk::show_save_chooser(parent(), suggested_name, filter, std::move(done));
    });
  }

  std::string upper_case(std::string_view text) override {
    g_autofree char* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    return upper;
  }

 private:
  using Answer = std::promise<gtk::Choice>;

  static int on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self) {
    auto* me = static_cast<GtkDesktop*>(self);
    const Launch launch = launch_of(command_line);
    if (me->app_) {
      me->lifecycle_.later_launch(launch);
      return 0;
    }
    me->app_ = GTK_APPLICATION(app);
    return me->lifecycle_.first_launch(*me, launch);
  }

  GtkWindow* parent() { return window_ ? window_->gtk_window() : nullptr; }

  // Shows a dialog on the main thread and blocks this task until it is answered.
  std::optional<std::filesystem::path> wait_for_choice(std::function<void(gtk::ChoiceDone)> show) {
    auto answer = std::make_shared<Answer>();
    auto future = answer->get_future();
    {
      std::lock_guard lock(choices_mutex_);
      choices_.insert(answer);
    }
    run_on_main([this, show = std::move(show), answer] {
      show([this, answer](gtk::Choice choice) { settle(answer, std::move(choice)); });
    });
    gtk::Choice choice = future.get();
    if (auto* failure = std::get_if<std::string>(&choice)) throw CommandError(*failure);
    return std::get<std::optional<std::filesystem::path>>(choice);
  }

  void settle(const std::shared_ptr<Answer>& answer, gtk::Choice choice) {
    std::lock_guard lock(choices_mutex_);
    if (choices_.erase(answer)) answer->set_value(std::move(choice));
  }

  void cancel_choices() {
    std::lock_guard lock(choices_mutex_);
    for (const auto& answer : choices_) answer->set_value(std::optional<std::filesystem::path>{});
    choices_.clear();
  }

  std::string application_id_;
  Lifecycle lifecycle_;
  bool automation_ = false;
  GtkApplication* app_ = nullptr;  // set by the first launch
  std::unique_ptr<gtk::WebWindow> window_;
  std::unique_ptr<gio::FolderWatch> watch_;
  std::mutex choices_mutex_;
  std::set<std::shared_ptr<Answer>> choices_;  // dialogs waiting for the user
};

}  // namespace

std::unique_ptr<Desktop> make_desktop() { return std::make_unique<GtkDesktop>(); }

}  // namespace velmora::platform
