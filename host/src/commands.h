// The command table the page may call.
#pragma once

#include "bible_download.h"
#include "dispatcher.h"
#include "platform/platform.h"
#include "reader.h"
#include "updates.h"

namespace velmora {

void add_commands(Dispatcher& dispatcher, Reader& reader, platform::Services& services,
                  const DownloadSettings& downloads, const UpdateSettings& updates);

}  // namespace velmora
