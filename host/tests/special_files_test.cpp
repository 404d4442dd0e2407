// Planted links, special files, oversized files and a write that runs out of room.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "dispatcher.h"
#include "file_commands.h"
#include "reader_files.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// Lets writes of this process grow a file only up to `bytes`, as a full disk would.
class FileSizeLimit {
 public:
  // Zero means no limit, so nothing is changed and the destructor has nothing to undo. Otherwise
  // only the soft limit is lowered; the hard one keeps its value, because an unprivileged process
  // could not raise it again afterwards.
  explicit FileSizeLimit(rlim_t bytes) {
    if (bytes == 0) return;
    getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    active_ = true;
  }
  // The limit and the signal setting belong to the whole process, so leaving either in place would
  // affect every later case. SIGXFSZ goes back to its default action, not to a handler set
  // earlier.
  ~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit before_{};
  bool active_ = false;
};

// One row of the table: `plant` prepares the folder, `command` runs on `name`, and `outcome` is
// the exact text expected from the function of that name, be it a result or an error message.
struct Case {
  std::string what;
  std::function<void(const fs::path& folder, const fs::path& outside)> plant;
  std::string command;  // read, write or list
  std::string name;
  std::string outcome;
  rlim_t file_size_limit = 0;
};

// 4 + 9996 = 10,000 bytes, well over the 4096 that the full-disk case allows, so that write breaks
// off part of the way through.
const std::string new_text = "new " + std::string(9996, 'w');

// Turns success and failure alike into one text that the table can compare. Only CommandError is
// caught; another exception fails the test.
std::string outcome(Reader& reader, const fs::path& folder, const Case& c) {
  try {
    if (c.command == "read") {
      const auto bytes = read_reader_file(reader, c.name);
      if (!bytes) return "null";
      // Long contents are reported by size, so the 100 MiB case compares "104857600 bytes" and not
      // the bytes themselves.
      return bytes->size() > 100 ? std::to_string(bytes->size()) + " bytes" : *bytes;
    }
    if (c.command == "write") {
      write_reader_file(reader, c.name, new_text);
      const fs::path target = *reader_file_path(folder, c.name);
      // This has to come before the content check: read_file follows links, so a write that went
      // through the link would read back as correct.
      if (fs::is_symlink(target)) return "still a link";
      return read_file(target) == new_text ? "written" : "wrong content";
    }
    auto listed = list_bibles(reader).get<std::vector<std::string>>();
    std::sort(listed.begin(), listed.end());  // the file system lists in its own order
    std::string names;
    // A space follows each name, the last one too, which is why the expected list ends in a space.
    for (const auto& name : listed) names += name + " ";
    return names;
  } catch (const CommandError& error) {
    return error.what();
  }
}

// ASSERT_EQ needs a function returning void. No writer ever opens the pipe, so an ordinary
// blocking open for reading would hang.
void fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void sized(const fs::path& path, std::uintmax_t size) {
  write_file(path, "");
  fs::resize_file(path, size);  // sparse zero bytes
}

TEST(SpecialFiles, NeitherLinksNorSpecialFilesLetAReadOrWriteEscapeOrHang) {
  const std::vector<Case> cases = {
      {"a planted notes.part link", [](auto& f, auto& out) { fs::create_symlink(out, f / "notes.part"); }, "write",
       "notes.json", "written"},
      {"a planted Bible .part link", [](auto& f, auto& out) { fs::create_symlink(out, f / "bibles" / "x.part"); },
       "write", "bibles/x.json", "written"},
      {"a planted dangling .part link",
       [](auto& f, auto& out) { fs::create_symlink(out.parent_path() / "new", f / "notes.part"); }, "write",
       "notes.json", "written"},
      {"a stale notes.part", [](auto& f, auto&) { write_file(f / "notes.part", "half a write"); }, "write",
       "notes.json", "written"},
      {"a notes.json that is a link is read", [](auto& f, auto& out) { fs::create_symlink(out, f / "notes.json"); },
       "read", "notes.json", "outside"},
      {"a notes.json that is a link is replaced",
       [](auto& f, auto& out) { fs::create_symlink(out, f / "notes.json"); }, "write", "notes.json", "written"},
      {"a FIFO notes.json", [](auto& f, auto&) { fifo(f / "notes.json"); }, "read", "notes.json",
       "notes.json is not an ordinary file and could not be opened."},
      {"a Bible linked to /dev/zero", [](auto& f, auto&) { fs::create_symlink("/dev/zero", f / "bibles/zero.json"); },
       "read", "bibles/zero.json", "bibles/zero.json is not an ordinary file and could not be opened."},
      {"only regular Bible files are listed",
       [](auto& f, auto& out) {
         // Of these six entries, the regular file and the link to a regular file are listed. The
         // links to a device and to nothing, the FIFO and the directory are left out, although all
         // of them end in .json.
         write_file(f / "bibles" / "kjv.json", "{}");
         fs::create_symlink(out, f / "bibles" / "linked.json");
         fs::create_symlink("/dev/zero", f / "bibles" / "zero.json");
         fifo(f / "bibles" / "pipe.json");
         fs::create_symlink(f / "gone", f / "bibles" / "dangling.json");
         fs::create_directory(f / "bibles" / "folder.json");
       },
       "list", "", "bibles/kjv.json bibles/linked.json "},
      {"notes.json of exactly 100 MiB", [](auto& f, auto&) { sized(f / "notes.json", 104'857'600); }, "read",
       "notes.json", "104857600 bytes"},
      {"notes.json one byte over 100 MiB", [](auto& f, auto&) { sized(f / "notes.json", 104'857'601); }, "read",
       "notes.json", "notes.json is larger than 100 MB and could not be opened."},
      {"a disk that fills up during the write", [](auto& f, auto&) { write_file(f / "notes.json", "old"); }, "write",
       "notes.json", "File too large (os error 27)", 4096},
  };
  TempFolder temp;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = temp / std::to_string(++n), outside = write_file(temp / (std::to_string(n) + ".out"), "outside");
    fs::create_directories(folder / "bibles");
    c.plant(folder, outside);
    Reader reader({});
    reader.folder.with([&](fs::path& in_use) { in_use = folder; });
    std::string got;
    {
      // The limit covers just the command. Planting the 100 MiB files comes before it, and the
      // checks and their output come after it.
      const FileSizeLimit limit(c.file_size_limit);
      got = outcome(reader, folder, c);
    }
    EXPECT_EQ(got, c.outcome);
    EXPECT_TRUE(read_file(outside) == "outside") << "the file outside the folder was written";
    // Holds after failed writes as well as successful ones, so planted and stale .part entries
    // must be gone too.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  }
}

}  // namespace
