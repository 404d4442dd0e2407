// Updates: ask the update server what it offers, and install that.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatcher.h"
#include "platform/https.h"
#include "reader.h"

namespace velmora {

struct UpdateSettings {
  std::string endpoint;    // the manifest's address; empty when this build offers no updates
  std::string public_key;  // the Base64 text of a minisign public-key file
  std::vector<std::string> installer;  // installs the update file given as its last argument
  std::string running_version;
  std::filesystem::path download_folder = std::filesystem::temp_directory_path();
  platform::HttpsOptions https = {};
};

// The update configuration this build was made with.
UpdateSettings configured_updates();

// Whether `offered` is an update for `running`: it differs in major, minor, patch,
// pre-release or build, so an older version counts too. Throws CommandError when either is
// not a semantic version.
bool is_update(std::string_view running, std::string_view offered);

// Fetches the manifest, keeps what it offers in the reader's pending update and answers
// null or {version, notes}. A failed check leaves the pending update as it was.
Json check_update(Reader& reader, platform::HttpsClient& client, const UpdateSettings& settings);

// Receives the verified update file; in the reader it starts the installer and ends the reader.
using Install = std::function<void(const std::filesystem::path& file)>;

// Downloads the pending update, reporting [done, total], and hands it to `install` only
// once its signature verifies.
void install_update(Reader& reader, platform::HttpsClient& client, const UpdateSettings& settings,
                    const Progress& progress, const Install& install);

// Starts the configured installer on `file` and ends the reader; throws CommandError when it cannot start.
[[noreturn]] void run_installer(const UpdateSettings& settings, const std::filesystem::path& file);

}  // namespace velmora
