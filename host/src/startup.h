#pragma once

#include <functional>
#include <span>

#include "bible_download.h"
#include "dispatcher.h"
#include "reader.h"
#include "page_files.h"
#include "updates.h"

namespace velmora {

// Changes made to the commands before the window opens; only the reader the tests run makes any.
using CommandChanges = std::function<void(Dispatcher&, Reader&)>;

// Starts the reader serving `page` and runs it until its window closes; answers the exit status.
int run_reader(std::span<const EmbeddedFile> page, int argc, char** argv, DownloadSettings downloads = {},
               UpdateSettings updates = configured_updates(), CommandChanges changes = {});

}  // namespace velmora
