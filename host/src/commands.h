// The command table the page may call; src/js/host.js is the page's side.
//   start; open_folder, choose_folder, use_standard_folder, return_to_earlier_folder
//   read_file {name}, write_file {name, text}, remove_file {name}: reader files, and the sync
//     tools' conflict copies of the store files (read and removed, never written)
//   list_bibles, list_conflicts: names, the latter sorted
//   save_copy {name, text}; download_bible {id, progress}, stop_download {id}
//   check_update, install_update {progress}
//   still_saving, may_close: the page's answers to "closing"
// The events the page is sent: "shared-file" {name, text}; "file-changed" {name}, for a
// store file another program changed or a conflict copy that appeared or changed;
// "closing" {} when the reader asks the window to close, {"again": true} when it asks once
// more while the page is still saving.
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
