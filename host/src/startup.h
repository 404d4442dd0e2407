#pragma once

#include <span>

#include "bible_download.h"
#include "page_files.h"
#include "updates.h"

namespace velmora {

// Starts the reader serving `page` and runs it until its window closes; answers the exit status.
int run_reader(std::span<const EmbeddedFile> page, int argc, char** argv, DownloadSettings downloads = {},
               UpdateSettings updates = configured_updates());

}  // namespace velmora
