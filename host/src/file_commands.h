// Reading, writing, removing and listing the reader's files, and saving a copy anywhere.
#pragma once

#include <optional>
#include <string>

#include "json.h"
#include "platform/platform.h"
#include "reader.h"

namespace velmora {

// Reader file names (reader_files.h) name the files; a sync tool's conflict copy may be
// read and removed too, never written.

// The file's text, checked to be UTF-8, or nothing when it is not there.
std::optional<std::string> read_reader_file(Reader& reader, const std::string& name);
// `null` when written. A store file that another program changed since the reader last
// read or wrote it is left as it is: the answer is `{"outside": its text, or null when it
// is gone}`, which counts as a read. While another reader holds the folder lock for longer
// than the reader's lock wait (it froze mid-write), nothing is written and the answer is
// `{"busy": true}`.
Json write_reader_file(Reader& reader, const std::string& name, const std::string& text);
// True when a store file on disk is no longer what the reader last read or wrote of it;
// false for one it never read, and for a conflict copy, which it never remembers.
bool changed_outside(Reader& reader, const std::string& name);
void remove_reader_file(Reader& reader, const std::string& name);
Json list_bibles(Reader& reader);
// An added Bible's outline (bible_outline.h), or null when its file is missing, empty or cannot
// be outlined: the page then reads the whole file.
Json outline_bible(Reader& reader, const std::string& name);
// The names of the sync tools' conflict copies in the folder in use, sorted.
Json list_conflicts(Reader& reader);

// The save dialog's one filter for a suggested name: its extension ("txt" without a dot).
platform::FileFilter save_filter(platform::Services& services, const std::string& name);
// True when saved, false when the user cancelled the dialog.
bool save_copy(platform::Services& services, const std::string& name, const std::string& text);

}  // namespace velmora
