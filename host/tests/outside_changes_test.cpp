// Another program (a sync tool, a second reader on the same drive) changing the reader's
// store files between the reader's own reads and writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "commands.h"
#include "dispatcher.h"
#include "file_commands.h"
#include "reader_files.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

struct Case {
  std::string what;
  std::function<void(Reader&, const fs::path& notes)> before;  // the reader's steps and the outside's
  Json answer;                                                  // of the write of "[mine]"
  std::string on_disk;                                          // notes.json afterwards; "" for none
};

TEST(OutsideChanges, AWriteGoesThroughOnlyOverWhatTheReaderLastSaw) {
  const auto read = [](Reader& reader) { read_reader_file(reader, "notes.json"); };
  const auto write = [](Reader& reader, const std::string& text) { write_reader_file(reader, "notes.json", text); };
  const std::vector<Case> cases = {
      {"a write after a matching read", [&](Reader& r, auto& notes) { write_file(notes, "[base]"), read(r); },
       nullptr, "[mine]"},
      {"a write after the reader's own write", [&](Reader& r, auto&) { read(r), write(r, "[one]"); }, nullptr,
       "[mine]"},
      {"a file the reader never read", [](Reader&, auto& notes) { write_file(notes, "[theirs]"); }, nullptr, "[mine]"},
      {"changed after the read",
       [&](Reader& r, auto& notes) { write_file(notes, "[base]"), read(r), write_file(notes, "[theirs]"); },
       {{"outside", "[theirs]"}}, "[theirs]"},
      {"changed to the same size after the reader's write",
       [&](Reader& r, auto& notes) { read(r), write(r, "[aaaa]"), write_file(notes, "[bbbb]"); },
       {{"outside", "[bbbb]"}}, "[bbbb]"},
      {"made outside after the reader found none", [&](Reader& r, auto& notes) { read(r), write_file(notes, "[x]"); },
       {{"outside", "[x]"}}, "[x]"},
      {"removed from outside", [&](Reader& r, auto& notes) { write_file(notes, "[base]"), read(r), fs::remove(notes); },
       {{"outside", nullptr}}, ""},
      {"rewritten with the very same bytes",
       [&](Reader& r, auto& notes) { write_file(notes, "[base]"), read(r), write_file(notes, "[base]"); }, nullptr,
       "[mine]"},
  };
  TempFolder temp;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = temp / std::to_string(++n), notes = folder / "notes.json";
    fs::create_directories(folder);
    Reader reader({});
    reader.folder.with([&](fs::path& in_use) { in_use = folder; });
    c.before(reader, notes);
    EXPECT_EQ(write_reader_file(reader, "notes.json", "[mine]"), c.answer);
    EXPECT_EQ(fs::exists(notes) ? read_file(notes) : "", c.on_disk);
    EXPECT_FALSE(fs::exists(folder / "notes.part"));
    // A refusal hands over what is there now, so the reader's next write, made from it, goes through.
    EXPECT_FALSE(changed_outside(reader, "notes.json"));
    EXPECT_EQ(write_reader_file(reader, "notes.json", "[merged]"), nullptr);
    EXPECT_EQ(read_file(notes), "[merged]");
  }
}

TEST(OutsideChanges, TheFolderCheckSeesOnlyChangesTheReaderDidNotMake) {
  TempFolder folder;
  Reader reader({});
  reader.folder.with([&](fs::path& in_use) { in_use = folder.path; });
  EXPECT_FALSE(changed_outside(reader, "studies.json"));  // never read: nothing to compare with
  read_reader_file(reader, "studies.json");
  write_reader_file(reader, "studies.json", "{}");
  EXPECT_FALSE(changed_outside(reader, "studies.json"));
  write_file(folder / "studies.json", "{\"list\":[]}");
  EXPECT_TRUE(changed_outside(reader, "studies.json"));
  write_file(folder / "studies.json", "bad \xff");
  EXPECT_TRUE(changed_outside(reader, "studies.json"));
  // A file that is not UTF-8 is not written over: its bytes go back as they are, for the page
  // to find it damaged.
  EXPECT_EQ(write_reader_file(reader, "studies.json", "{}"), (Json{{"outside", "bad \xff"}}));
  EXPECT_EQ(read_file(folder / "studies.json"), "bad \xff");
}

// The outside program writes in the moment between the last look and the rename.
TEST(OutsideChanges, AChangeLandingJustBeforeTheRenameIsPutBack) {
  for (const bool file_there : {true, false}) {
    SCOPED_TRACE(file_there);
    TempFolder folder;
    const fs::path notes = folder / "notes.json";
    if (file_there) write_file(notes, "[base]");
    const Found base = file_there ? Found("[base]") : Found();
    int looks = 0;
    const auto late_change = [&](const fs::path& at) -> Found {
      Found there = fs::exists(at) ? Found(read_file(at)) : Found();
      if (++looks == 1) write_file(notes, "[theirs]");
      return there;
    };
    const auto found = checked_write(notes, "[mine]", [&](const Found& there) { return there == base; }, late_change);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, Found("[theirs]"));
    EXPECT_EQ(read_file(notes), "[theirs]");
    EXPECT_FALSE(fs::exists(folder / "notes.part"));
  }
}

// Another reader's process holding the folder lock for `held`, as one frozen mid-write does;
// it lets go when the time is up or when this ends.
class LockHolder {
 public:
  LockHolder(const fs::path& folder, std::chrono::milliseconds held) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("no pipe");
    child_ = fork();
    if (child_ == 0) {
      const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      flock(fd, LOCK_EX);
      (void)!write(ready[1], "x", 1);
      std::this_thread::sleep_for(held);
      _exit(0);
    }
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]), close(ready[1]);
  }
  ~LockHolder() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }

 private:
  pid_t child_;
};

TEST(OutsideChanges, AWriteGivesUpOnAFolderLockHeldTooLongAndWritesNothing) {
  using namespace std::chrono_literals;
  struct LockCase {
    std::string what;
    std::chrono::milliseconds held;
    bool read_first;  // the checked write, else the plain one
    Json answer;
    std::string on_disk;
  };
  const std::vector<LockCase> cases = {
      {"held past the wait, a file the reader read", 3000ms, true, {{"busy", true}}, "[theirs]"},
      {"held past the wait, a file the reader never read", 3000ms, false, {{"busy", true}}, "[theirs]"},
      {"let go during the wait", 100ms, true, nullptr, "[mine]"},
  };
  TempFolder temp;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = temp / std::to_string(++n), notes = write_file(folder / "notes.json", "[theirs]");
    Reader reader({});
    reader.folder.with([&](fs::path& in_use) { in_use = folder; });
    reader.lock_wait = 400ms;
    if (c.read_first) read_reader_file(reader, "notes.json");
    const auto asked = std::chrono::steady_clock::now();
    {
      const LockHolder other(folder, c.held);
      const Call call{{{"name", "notes.json"}, {"text", "[mine]"}}, {}};
      EXPECT_EQ(std::get<Json>(write_file_command(reader, call)), c.answer);
      if (!c.answer.is_null()) EXPECT_GE(std::chrono::steady_clock::now() - asked, reader.lock_wait);
      EXPECT_EQ(read_file(notes), c.on_disk);
      EXPECT_FALSE(fs::exists(folder / "notes.part"));
    }
    // Once the other reader is gone, trying again goes through.
    EXPECT_EQ(write_reader_file(reader, "notes.json", "[again]"), nullptr);
    EXPECT_EQ(read_file(notes), "[again]");
  }
}

// Two readers on one folder (threads standing in for two processes, each with its own
// remembered state) adding notes at once: every write one was told went through stays.
TEST(OutsideChanges, TwoReadersWritingAtOnceLoseNothing) {
  TempFolder folder;
  struct Writer {
    Reader reader{{}};
    std::vector<std::string> kept;
    std::string error;
  };
  std::array<Writer, 2> writers;
  const auto add_notes = [&](Writer& writer, char who) {
    writer.reader.folder.with([&](fs::path& in_use) { in_use = folder.path; });
    try {
      std::string text = read_reader_file(writer.reader, "notes.json").value_or("");
      for (int n = 0; n < 200; ++n) {
        const std::string note = who + std::to_string(n) + "\n";
        for (int tries = 0; tries < 1000; ++tries) {
          const Json answer = write_reader_file(writer.reader, "notes.json", text + note);
          if (answer.is_null()) {
            text += note;
            writer.kept.push_back(note);
            break;
          }
          text = answer["outside"].is_null() ? "" : answer["outside"].get<std::string>();
        }
      }
    } catch (const std::exception& error) {
      writer.error = error.what();
    }
  };
  std::thread first(add_notes, std::ref(writers[0]), 'a'), second(add_notes, std::ref(writers[1]), 'b');
  first.join(), second.join();
  const std::string on_disk = read_file(folder / "notes.json");
  for (const Writer& writer : writers) {
    EXPECT_EQ(writer.error, "");
    EXPECT_EQ(writer.kept.size(), 200u);
    for (const std::string& note : writer.kept) EXPECT_NE(on_disk.find(note), std::string::npos) << note;
  }
  EXPECT_FALSE(fs::exists(folder / "notes.part"));
}

}  // namespace
