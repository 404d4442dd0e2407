// Study and backup files named on a command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "json.h"

namespace velmora {
namespace platform {
class Window;
}
class Bridge;

struct OpenedFile {
  std::string name;  // the file's own name, without its folder
  std::string text;  // its whole content
};

inline constexpr std::uintmax_t opened_file_limit = 20'971'520;

// Keeps, in order, the arguments after the program's own path that name readable
// UTF-8 `.biblestudy` or `.biblebackup` files of at most 20 MiB; relative paths are
// taken from `working_folder`. Everything else is skipped without a word.
std::vector<OpenedFile> select_opened_files(const std::vector<std::string>& arguments,
                                            const std::filesystem::path& working_folder);
// The same selection, handing each file to `take` as soon as it has been read.
void read_opened_files(const std::vector<std::string>& arguments, const std::filesystem::path& working_folder,
                       const std::function<void(OpenedFile)>& take);

Json to_json(const OpenedFile& file);

// Hands a later launch's files to the running reader. Files of many megabytes are read on the
// calling thread (never the main one), and each goes to the page as a "shared-file" event once
// it is read, one per turn of the main loop (reached through `to_main`) so that the window
// answers in between; then the window comes forward.
void hand_over_opened_files(const std::vector<std::string>& arguments, const std::filesystem::path& working_folder,
                            const std::function<void(std::function<void()>)>& to_main, Bridge& bridge,
                            platform::Window& window);

}  // namespace velmora
