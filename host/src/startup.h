#pragma once

#include <span>

#include "page_files.h"

namespace velmora {

// Starts the reader serving `page` and runs it until its window closes; answers the exit status.
int run_reader(std::span<const EmbeddedFile> page, int argc, char** argv);

}  // namespace velmora
