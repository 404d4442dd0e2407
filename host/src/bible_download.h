// Fetches one Bible's USFM zip from the Scripture library.
#pragma once

#include <string>
#include <string_view>

#include "dispatcher.h"
#include "platform/https.h"
#include "transfers.h"

namespace velmora {

struct ScriptureLibrary {
  std::string name;     // as the reader sees it in messages
  std::string address;  // scheme and host, without a closing "/"
};

// The library this build downloads from.
ScriptureLibrary scripture_library();

// Where Bibles come from and how they are fetched.
struct DownloadSettings {
  ScriptureLibrary library = scripture_library();
  platform::HttpsOptions https = {};
};

// The zip's bytes; each piece is reported as [done, total] on `progress`. Listed in
// `transfers` under the id while it runs. Fails with a message for the reader.
Bytes download_bible(platform::HttpsClient& client, const ScriptureLibrary& library, std::string_view id,
                     const Progress& progress, Transfers& transfers);

inline constexpr std::string_view download_stopped = "The download was stopped.";

}  // namespace velmora
