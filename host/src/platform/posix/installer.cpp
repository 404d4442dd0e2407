/*
 * Reserves a uniquely named package file, launches an installer command on it as a separate
 * process, and ends this process without waiting for that child.
 */
#include "../installer.h"

#include <spawn.h>
#include <cstdlib>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace velmora::platform {

std::filesystem::path new_update_file(const std::filesystem::path& folder) {
  // The package installer knows a package by its extension.
  std::string path = (folder / "velmora-bible-reader-update-XXXXXX.deb").string();
  // The 4 is the length of ".deb", which stays while the X's before it are replaced in place.
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) throw std::system_error(errno, std::system_category(), "The update could not be saved");
  ::close(fd);
  return path;
}

void start_installer(const std::vector<std::string>& command, const std::filesystem::path& file) {
  std::vector<std::string> words = command;
  words.push_back(file.string());
  // These pointers reach into `words`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  // With an empty command, argv[0] would be the package itself, so nothing is spawned.
  const int error = command.empty() ? ENOENT : posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::system_category(), "The installer could not be started");
}

// Skips destructors and exit handlers.
void end_reader_now() { std::_Exit(0); }

}  // namespace velmora::platform
