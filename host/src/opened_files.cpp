/*
 * Picks the shared files out of a launch's arguments and passes on their text, either collected in
 * a list or sent to a running page one at a time. Both ways use the same filter and read, which
 * keep the arguments' order. The hand-over waits for the main loop after each file, so it needs a
 * caller on another thread: on the main one, a queued step could never run.
 */
#include "opened_files.h"

#include <future>
#include <memory>
#include <optional>
#include <system_error>

#include "bridge.h"
#include "platform/files.h"
#include "text.h"

namespace velmora {
namespace fs = std::filesystem;
namespace {

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The text after the last dot of the final component, unless that dot opens the name.
bool is_shared_file_name(std::string_view component) {
  // "notes.v2.biblestudy" yields "biblestudy"; "notes." yields an empty extension, which matches
  // neither type.
  const auto dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const auto extension = component.substr(dot + 1);
  return ascii_iequals(extension, "biblestudy") || ascii_iequals(extension, "biblebackup");
}

std::optional<std::string> read_text(const fs::path& path) {
  try {
    std::string text = platform::read_whole_file(path, opened_file_limit);
    if (is_valid_utf8(text)) return text;
  } catch (const std::runtime_error&) {  // missing, unreadable, not a file or too large
  }
  return std::nullopt;
}

}  // namespace

void read_opened_files(const std::vector<std::string>& arguments, const fs::path& working_folder,
                       const std::function<void(OpenedFile)>& take) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const fs::path argument = arguments[i];
    const std::string name = argument.filename().string();
    if (!is_shared_file_name(name)) continue;
    const fs::path path = argument.is_absolute() ? argument : working_folder / argument;
    // The path keeps its raw bytes for the read; only the reported name is made valid UTF-8.
    if (auto text = read_text(path)) take({to_valid_utf8(name), std::move(*text)});
  }
}

std::vector<OpenedFile> select_opened_files(const std::vector<std::string>& arguments, const fs::path& working_folder) {
  std::vector<OpenedFile> files;
  read_opened_files(arguments, working_folder, [&files](OpenedFile file) { files.push_back(std::move(file)); });
  return files;
}

Json to_json(const OpenedFile& file) { return Json{{"name", file.name}, {"text", file.text}}; }

void hand_over_opened_files(const std::vector<std::string>& arguments, const fs::path& working_folder,
                            const std::function<void(std::function<void()>)>& to_main, Bridge& bridge,
                            platform::Window& window) {
  const auto on_main = [&to_main](std::function<void()> step) {
    // A std::function must be copyable and a promise is not, so the step shares it through a
    // pointer, which also keeps it alive until set_value has returned.
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    to_main([step = std::move(step), done] {
      step();
      done->set_value();
    });
    ran.wait();
  };
  read_opened_files(arguments, working_folder, [&on_main, &bridge](OpenedFile file) {
    // The JSON is built on the calling thread, leaving only the send to the main loop.
    on_main([&bridge, payload = to_json(file)] { bridge.send_event("shared-file", payload); });
  });
  // Reached even when no argument fits, so a plain later launch still raises the window.
  on_main([&window] { window.bring_forward(); });
}

}  // namespace velmora
