#include "startup.h"

#include <iostream>
#include <memory>

#include "commands.h"
#include "dispatcher.h"
#include "opened_files.h"
#include "platform/platform.h"
#include "reader.h"
#include "settings.h"

namespace velmora {
namespace {

constexpr std::size_t worker_threads = 4;

platform::WindowSettings main_window() {
  return {.label = std::string(settings::window_label),
          .title = std::string(settings::product_name),
          .page = std::string(settings::window_page),
          .width = settings::window_width,
          .height = settings::window_height,
          .min_width = settings::window_min_width,
          .min_height = settings::window_min_height};
}

// Everything that lives from the first launch until the window closes.
struct Running {
  std::unique_ptr<Reader> reader;
  std::unique_ptr<Dispatcher> dispatcher;
  platform::Window* window = nullptr;
};

}  // namespace

int run_reader(std::span<const EmbeddedFile> page, int argc, char** argv, DownloadSettings downloads) {
  const auto desktop = platform::make_desktop();
  Running running;  // after the desktop, so it ends first
  platform::Lifecycle lifecycle{
      // The desktop has taken the single-instance lock and registered its services
      // (single instance, opener, dialogs, updater) before this runs.
      .first_launch =
          [&running, page, &downloads](platform::Desktop& desktop, const platform::Launch& launch) {
            running.reader = std::make_unique<Reader>(select_opened_files(launch.arguments, launch.working_folder));
            running.dispatcher = std::make_unique<Dispatcher>(
                [&desktop](std::function<void()> task) { desktop.run_on_main(std::move(task)); }, worker_threads);
            add_commands(*running.dispatcher, *running.reader, desktop, downloads);
            try {
              running.window = &desktop.open_window(
                  main_window(), [page](std::string_view path) { return serve_page_file(page, path); },
                  [&running](const std::string& name, Call call, Reply reply) {
                    running.dispatcher->dispatch(name, std::move(call), std::move(reply));
                  });
            } catch (const std::exception& error) {
              std::cerr << "the reader window could not be opened: " << error.what() << '\n';
              return 1;
            }
            return 0;
          },
      .later_launch =
          [&running](const platform::Launch& launch) {
            if (!running.window) return;
            for (const auto& file : select_opened_files(launch.arguments, launch.working_folder))
              running.window->send_event("shared-file", to_json(file));
            running.window->bring_forward();
          },
  };
  return desktop->run(settings::application_id, argc, argv, std::move(lifecycle));
}

}  // namespace velmora
