// The command table the page may call.
#pragma once

#include "bible_download.h"
#include "dispatcher.h"
#include "platform/platform.h"
#include "reader.h"
#include "updates.h"

namespace velmora {

// The `write_file` command: null once written, or, refused because another program changed
// the file, that program's text as bytes ({"outside": null} when it removed the file), or
// {"busy": true} when another reader kept the folder lock too long and nothing was written.
Result write_file_command(Reader& reader, const Call& call);

void add_commands(Dispatcher& dispatcher, Reader& reader, platform::Services& services,
                  const DownloadSettings& downloads, const UpdateSettings& updates);

}  // namespace velmora
