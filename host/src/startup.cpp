#include "startup.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "bridge.h"
#include "closing.h"
#include "command_line.h"
#include "commands.h"
#include "dispatcher.h"
#include "file_commands.h"
#include "opened_files.h"
#include "platform/platform.h"
#include "reader_files.h"
#include "reader.h"
#include "settings.h"
#include "worker_pool.h"

namespace velmora {
namespace {

constexpr std::size_t worker_threads = 4;
// Downloads of several Bibles at once, and an update's.
constexpr std::size_t transfer_threads = 4;
// The page's largest files, which it fetches at every start before it draws: the built-in Bibles.
const std::vector<std::string> first_files = {"/bibles/kjv.json", "/bibles/nya.json"};
// How long a closed reader waits for commands still at work (a write being flushed), once
// the transfers were stopped.
constexpr std::chrono::seconds exit_grace{3};
// How long a window asked to close waits for the page to send the writes it queued.
constexpr std::chrono::seconds page_grace{5};

platform::WindowSettings main_window() {
  return {.label = std::string(settings::window_label),
          .title = std::string(settings::product_name),
          .page = std::string(settings::window_page),
          .width = settings::window_width,
          .height = settings::window_height,
          .min_width = settings::window_min_width,
          .min_height = settings::window_min_height,
          .content_security_policy = std::string(settings::content_security_policy),
          .product_name = std::string(settings::product_name),
          .version = {settings::version_major, settings::version_minor, settings::version_patch}};
}

// Everything that lives from the first launch until the window closes.
struct Running {
  std::unique_ptr<Reader> reader;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<Bridge> bridge;
  platform::Window* window = nullptr;
  std::unique_ptr<Closing> closing;
  WorkerPool handovers{1};  // one thread, so later launches are read in the order they came
  WorkerPool checks{1};     // looks at files another program changed, off the main thread

  // Stops the transfers, so the file commands queued behind nothing else are all carried out.
  bool finish_within(std::chrono::milliseconds grace) {
    if (reader) reader->transfers.stop_all();
    return handovers.finish_within(grace) && checks.finish_within(grace) &&
           (!dispatcher || dispatcher->finish_within(grace));
  }
};

// Tells the page when a store file in the folder in use changed and the reader did not
// make the change itself, or a sync tool made or changed a conflict copy of one (never
// remembered, so told of whenever it is there); the page reads it again and merges.
void watch_store_files(Running& running, platform::Desktop& desktop) {
  const auto tell = [&running, &desktop](const std::string& name) {
    desktop.run_on_main([&running, name] {
      if (running.bridge) running.bridge->send_event("file-changed", Json{{"name", name}});
    });
  };
  // These run on the check thread.
  const auto conflict_copies = [&running] { return list_conflicts(*running.reader).get<std::vector<std::string>>(); };
  const auto check = [&running, tell, conflict_copies](const std::string& name) {
    if (is_store_file_name(name)) {
      if (changed_outside(*running.reader, name)) tell(name);
    } else if (const auto there = conflict_copies(); std::ranges::find(there, name) != there.end()) {
      tell(name);  // not once it went: the page removed it itself
    }
  };
  const auto check_all = [tell, check, conflict_copies] {
    for (const std::string_view name : fixed_reader_files) check(std::string(name));
    for (const std::string& name : conflict_copies()) tell(name);
  };
  running.reader->folder_in_use_changed = [&running, &desktop, check, check_all](const std::filesystem::path& folder) {
    desktop.watch_folder(
        folder,
        [&running, check](const std::string& name) {
          // Temporary files and everything else are left alone.
          if (is_store_file_name(name) || is_conflict_copy_name(name))
            running.checks.submit([check, name] { check(name); });
        },
        // The folder is back after it was gone: whatever changed meanwhile.
        [&running, check_all] { running.checks.submit(check_all); });
  };
}

// A window asked to close lets the page send its queued writes first. The close goes through
// the loop, so the window never ends inside the page's own request.
void wait_for_page_writes(Running& running, platform::Desktop& desktop) {
  running.closing = std::make_unique<Closing>(
      [&running](bool again) {
        running.bridge->send_event("closing", again ? Json{{"again", true}} : Json::object());
      },
      [&running, &desktop] { desktop.run_on_main([&running] { running.window->close(); }); },
      [&desktop](std::chrono::milliseconds delay, std::function<void()> task) {
        desktop.run_after(delay, std::move(task));
      },
      page_grace);
  running.bridge->on_close_request([&running] { return running.closing->requested(); });
  running.reader->page_writes_sent = [&running] { running.closing->page_done(); };
  running.reader->page_still_saving = [&running] { running.closing->page_still_saving(); };
}

}  // namespace

int run_reader(std::span<const EmbeddedFile> page, int argc, char** argv, DownloadSettings downloads,
               UpdateSettings updates, CommandChanges changes) {
  if (const auto status = answer_options({argv, argv + argc}, std::cout, std::cerr)) return *status;
  const auto desktop = platform::make_desktop();
  Running running;  // after the desktop, so it ends first
  platform::Lifecycle lifecycle{
      // The desktop has taken the single-instance lock and registered its services
      // (single instance, opener, dialogs, updater) before this runs.
      .first_launch =
          [&running, page, &downloads, &updates, &changes](platform::Desktop& desktop, const platform::Launch& launch) {
            running.reader = std::make_unique<Reader>(select_opened_files(launch.arguments, launch.working_folder));
            watch_store_files(running, desktop);
            const auto to_main = [&desktop](std::function<void()> task) { desktop.run_on_main(std::move(task)); };
            running.dispatcher = std::make_unique<Dispatcher>(to_main, worker_threads, transfer_threads);
            add_commands(*running.dispatcher, *running.reader, desktop, downloads, updates);
            if (changes) changes(*running.dispatcher, *running.reader);
            try {
              auto files = std::make_shared<PageFiles>(page, first_files);
              running.bridge =
                  std::make_unique<Bridge>([files](std::string_view path) { return files->serve(path); },
                                           [&running](const std::string& name, Call call, Reply reply) {
                                             running.dispatcher->dispatch(name, std::move(call), std::move(reply));
                                           },
                                           to_main);
              running.window = &desktop.open_window(main_window(), *running.bridge);
              running.bridge->attach(*running.window);
              wait_for_page_writes(running, desktop);
            } catch (const std::exception& error) {
              std::cerr << "the reader window could not be opened: " << error.what() << '\n';
              return 1;
            }
            return 0;
          },
      .later_launch =
          [&running, &desktop](const platform::Launch& launch) {
            if (!running.window) return;
            running.handovers.submit([&running, &desktop, launch] {
              hand_over_opened_files(
                  launch.arguments, launch.working_folder,
                  [&desktop](std::function<void()> step) { desktop->run_on_main(std::move(step)); }, *running.bridge,
                  *running.window);
            });
          },
  };
  const int status = desktop->run(settings::application_id, argc, argv, std::move(lifecycle));
  // A command stuck on a file or the network must not keep the closed reader running.
  if (!running.finish_within(exit_grace)) std::_Exit(status);
  return status;
}

}  // namespace velmora
