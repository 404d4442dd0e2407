// The state every command shares: each field that commands change behind its own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "opened_files.h"
#include "platform/files.h"
#include "seen_files.h"
#include "transfers.h"

namespace velmora {

// A value that is only reached while holding its own lock.
template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  template <class Action>
  decltype(auto) with(Action&& action) {
    std::lock_guard lock(mutex_);
    return std::forward<Action>(action)(value_);
  }

 private:
  std::mutex mutex_;
  T value_{};
};

// More than any installer package of the reader needs: a download is held to it.
inline constexpr std::uint64_t largest_update = 209'715'200;

// The newer version found by the last update check.
struct PendingUpdate {
  std::string version;
  std::string notes;
  std::string url;
  std::string signature;
  std::uint64_t largest = largest_update;  // the size the manifest announced, when smaller
};

struct Reader {
  explicit Reader(std::vector<OpenedFile> launch_files) : opened(std::move(launch_files)) {}

  Guarded<std::vector<OpenedFile>> opened;
  Guarded<std::optional<PendingUpdate>> update;
  Guarded<std::filesystem::path> folder;
  // The folder left by the last change that took up a folder's files as they were, while
  // going back to it is still possible; taken only while `folder` is held.
  Guarded<std::filesystem::path> earlier;
  // Taken while holding the folder lock, never the other way round.
  Guarded<SeenFiles> seen;
  // Told of every folder `start` or a move puts in use; set before the first command.
  std::function<void(const std::filesystem::path&)> folder_in_use_changed;
  Transfers transfers;
  // Told when the page has sent every write it queued, so that a window asked to close may.
  std::function<void()> page_writes_sent;
  // Told when the page, asked to close, still has writes under way and will say when they are done.
  std::function<void()> page_still_saving;
  // How long a write of a reader file waits for another reader's turn on the folder; the
  // tests shorten it.
  std::chrono::milliseconds lock_wait = platform::folder_lock_wait;
};

}  // namespace velmora
