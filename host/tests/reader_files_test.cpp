/*
 * Pins down which names in a reader folder count as the reader's own files or as conflict copies,
 * how such files are listed, and how one is replaced on disk. The name checks are plain tables run
 * against pure functions. The listing and writing tests work on real files in a temporary folder,
 * with the same name rules deciding what a listing keeps. The last test forks a process that keeps
 * rewriting one file and kills it over and over, to show that a reader of that file meets only
 * complete versions.
 */
#include "reader_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "dispatcher.h"
#include "json.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// Matching is exact and case-sensitive: four fixed store names, or one level of "bibles/" followed
// by at least one lowercase letter, digit or hyphen and ".json". Since dots, slashes and
// backslashes are refused inside the Bible part, an accepted name cannot climb out of the folder.
TEST(ReaderFileNames, OnlyTheReadersOwnNamesAreAllowed) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"settings.json", true},
      {"notes.json", true},
      {"studies.json", true},
      {"deleted.json", true},
      {"bibles/kjv.json", true},
      {"bibles/added-eng-2.json", true},
      {"bibles/-.json", true},
      {"Settings.json", false},
      {"notes.JSON", false},
      {"bibles/Kjv.json", false},
      {"bibles/kjv.JSON", false},
      {"Bibles/kjv.json", false},
      {"bibles/k.jv.json", false},
      {"bibles/a_b.json", false},
      {"bibles/a b.json", false},
      {"bibles/a/b.json", false},
      {"bibles/a\\b.json", false},
      {"bibles/.json", false},
      {"bibles/kjv.txt", false},
      {"../notes.json", false},
      {"bibles/../notes.json", false},
      {"/etc/passwd", false},
      {" notes.json", false},
      {"notes.json ", false},
      {"bibles\\kjv.json", false},
      {"", false},
      {"other.json", false},
      {"bibles/kjv.json/", false},
      {"Deleted.json", false},
      {"notes.sync-conflict-20270104-123456-ABCDEFG.json", false},  // read and removed, never written
  };
  for (const auto& [name, allowed] : cases) EXPECT_EQ(is_reader_file_name(name), allowed) << '"' << name << '"';
  // The path is built only for an allowed name; any other gives an empty optional, so callers must
  // check before dereferencing.
  EXPECT_EQ(reader_file_path("/r", "bibles/kjv.json"), fs::path("/r/bibles/kjv.json"));
  EXPECT_EQ(reader_file_path("/r", "notes.json"), fs::path("/r/notes.json"));
  EXPECT_FALSE(reader_file_path("/r", "../notes.json"));
}

// The part before the conflict marker must be a store name in its exact case, so Bible files have
// no conflict copies. The date, time and device parts have fixed lengths of 8, 6 and 7, while the
// freer forms still refuse separators, NUL and bytes that are not UTF-8.
TEST(ReaderFileNames, OnlyTheSyncToolsConflictCopiesOfStoreFilesAreConflictCopies) {
  // The longest accepted name is 255 bytes: 15 for "notes-conflict-", 235 for the filler and 5 for
  // ".json"; one more x is refused. The name with a NUL inside passes its length of 23, because
  // otherwise the string would end at the NUL and lose its ".json".
  const std::vector<std::pair<std::string, bool>> cases = {
      {"notes.sync-conflict-20270104-123456-ABCDEFG.json", true},
      {"settings.sync-conflict-20270104-123456-0A1B2C3.json", true},
      {"deleted.sync-conflict-20270104-123456-ZZZZZZZ.json", true},
      {"notes (Ann's conflicted copy 2027-01-04).json", true},
      {"studies (conflicted copy 2027-01-04 123456).json", true},
      {"notes (Jörg's conflicted copy).json", true},
      {"notes (Case Conflict).json", true},
      {"notes (Case Conflict 2).json", true},
      {"notes (Case Conflict 12).json", true},
      {"notes-conflict-1.json", true},
      {"studies-conflict-laptop 2027.json", true},
      {"notes.json", false},
      {"bibles/kjv.sync-conflict-20270104-123456-ABCDEFG.json", false},
      {"Notes.sync-conflict-20270104-123456-ABCDEFG.json", false},
      {"other.sync-conflict-20270104-123456-ABCDEFG.json", false},
      {"notes.sync-conflict-2027010-123456-ABCDEFG.json", false},    // seven digits
      {"notes.sync-conflict-20270104-1234567-ABCDEFG.json", false},  // seven digits
      {"notes.sync-conflict-20270104-123456-abcdefg.json", false},
      {"notes.sync-conflict-20270104-123456-ABCDEF.json", false},
      {"notes.sync-conflict-20270104-123456-ABCDEFGH.json", false},
      {"notes.sync-conflict-20270104_123456-ABCDEFG.json", false},
      {"notes.sync-conflict-20270104-123456-ABCDEFG.JSON", false},
      {"notes.sync-conflict-20270104-123456-ABCDEFG.part", false},
      {"notes (copy).json", false},
      {"notes (Conflicted Copy 2027).json", false},
      {"notes(conflicted copy).json", false},
      {"notes (conflicted copy.json", false},
      {"notes (conflicted copy) .json", false},
      {"notes (Case Conflict ).json", false},
      {"notes (Case Conflict x).json", false},
      {"notes (case conflict).json", false},
      {"notes-conflict-.json", false},
      {"notes-Conflict-1.json", false},
      {"notes-conflict-a/b.json", false},
      {"notes-conflict-a\\b.json", false},
      {"notes (conflicted copy /x).json", false},
      {std::string("notes-conflict-a\0b.json", 23), false},
      {"notes-conflict-\xff.json", false},
      {" notes-conflict-1.json", false},
      {"notes-conflict-1.json ", false},
      {"../notes-conflict-1.json", false},
      {"notes-conflict-" + std::string(235, 'x') + ".json", true},  // 255 bytes
      {"notes-conflict-" + std::string(236, 'x') + ".json", false},
      {"", false},
  };
  for (const auto& [name, allowed] : cases) EXPECT_EQ(is_conflict_copy_name(name), allowed) << '"' << name << '"';
}

TEST(SafeWrite, WritesThroughAPartFileThatIsGoneAfterwards) {
  // The extension is replaced, not added to, and a name without one gains ".part". The temporary
  // file therefore sits beside its target, and two targets differing only in extension would share
  // it.
  EXPECT_EQ(temporary_path_for("/r/notes.json"), fs::path("/r/notes.part"));
  EXPECT_EQ(temporary_path_for("/r/bibles/kjv-2.json"), fs::path("/r/bibles/kjv-2.part"));
  EXPECT_EQ(temporary_path_for("/r/folder.txt"), fs::path("/r/folder.part"));
  EXPECT_EQ(temporary_path_for("/r/record"), fs::path("/r/record.part"));

  TempFolder folder;
  write_file(folder / "notes.json", "old");
  safe_write(folder / "notes.json", "new ünïcode");
  EXPECT_EQ(read_file(folder / "notes.json"), "new ünïcode");
  EXPECT_FALSE(fs::exists(folder / "notes.part"));
}

TEST(SafeWrite, AFailedWriteLeavesTheOldContent) {
  TempFolder folder;
  write_file(folder / "notes.json", "old");
  fs::create_directory(folder / "notes.part");  // the temporary file cannot be made
  try {
    safe_write(folder / "notes.json", "new");
    FAIL() << "the write should fail";
  } catch (const CommandError& error) {
    // Error 21 is EISDIR, from opening a directory for writing. It strikes before notes.json is
    // touched, which is why the old content survives.
    EXPECT_STREQ(error.what(), "Is a directory (os error 21)");
  }
  EXPECT_EQ(read_file(folder / "notes.json"), "old");

  try {
    // The parent folder is absent and safe_write does not create it, so the caller must have made
    // the folder first.
    safe_write(folder / "gone" / "notes.json", "new");
    FAIL() << "the write should fail";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "No such file or directory (os error 2)");
  }
}

TEST(ListConflictCopies, KeepsOnlyConflictCopiesThatAreFilesSorted) {
  TempFolder folder;
  for (const char* name : {"notes.json", "notes-conflict-b.json", "notes (Case Conflict).json", "other-conflict-1.json",
                           "notes.part", "settings.sync-conflict-20270104-123456-ABCDEFG.json"})
    write_file(folder / name, "{}");
  fs::create_directory(folder / "notes-conflict-folder.json");
  // The link points to a regular file and is kept, so the file check follows links, while the
  // directory above is dropped despite its fitting name.
  fs::create_symlink(folder / "notes.json", folder / "studies-conflict-link.json");
  // The order is by bytes: a space (0x20) sorts before a hyphen (0x2D), which puts "notes (" ahead
  // of "notes-".
  EXPECT_EQ(
      list_conflict_copy_names(folder.path),
      (std::vector<std::string>{"notes (Case Conflict).json", "notes-conflict-b.json",
                                "settings.sync-conflict-20270104-123456-ABCDEFG.json", "studies-conflict-link.json"}));
  // A folder that does not exist gives an empty list instead of an exception.
  EXPECT_TRUE(list_conflict_copy_names(folder / "nowhere").empty());
}

TEST(ListBibles, KeepsOnlyBibleFileNames) {
  TempFolder folder;
  for (const char* name :
       {"kjv.json", "added-nya.json", "notes.txt", "kjv.part", "Big.json", "a_b.json", "bad-\xff.json", ".json"})
    write_file(folder / "bibles" / name, "{}");
  auto names = list_bible_names(folder.path);
  std::sort(names.begin(), names.end());  // the file system's order is its own
  // Names come back with their "bibles/" prefix, in the form is_reader_file_name accepts.
  EXPECT_EQ(names, (std::vector<std::string>{"bibles/added-nya.json", "bibles/kjv.json"}));
  EXPECT_TRUE(list_bible_names(folder / "nowhere").empty());
}

// Kills a writer at random moments: each time, notes.json must hold one whole version.
TEST(SafeWrite, SurvivesTheWriterBeingKilledAtAnyMoment) {
  TempFolder folder;
  const fs::path notes = folder / "notes.json";
  // The whole text follows from n, so the number found in a file is enough to rebuild what the
  // file must hold. Lengths rise and then drop, 49987 letters for n = 1351 but 24 for n = 1352, so
  // a short version written over a long one would show a leftover tail.
  const auto version = [](int n) { return Json{{"version", n}, {"words", std::string(n * 37 % 50000, 'w')}}.dump(); };
  // Gives the first pass something to parse, even if its child is killed before finishing a write.
  safe_write(notes, version(0));
  std::mt19937 random(12345);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  int kills = 0;
  for (; kills < 60 && std::chrono::steady_clock::now() < until; ++kills) {
    const int first = Json::parse(read_file(notes))["version"].get<int>() + 1;
    const pid_t child = fork();
    // This must stop the test: with a child of -1, the kill below would signal every process the
    // user may signal.
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so the child never returns into the test framework; the parent's
      // SIGKILL ends it.
      for (int n = first;; ++n) safe_write(notes, version(n));
    }
    usleep(std::uniform_int_distribution<int>(1000, 30000)(random));
    kill(child, SIGKILL);
    // Waits until the child is gone, so nothing is writing while the file is read, and no zombie
    // is left behind.
    waitpid(child, nullptr, 0);
    // With exceptions turned off, broken JSON comes back as a discarded value, which lets the next
    // line report the kill number.
    const Json found = Json::parse(read_file(notes), nullptr, false);
    ASSERT_FALSE(found.is_discarded()) << "after kill " << kills;
    EXPECT_EQ(found.dump(), version(found["version"].get<int>()));
  }
  // The loop may stop on its time limit, so this keeps a very slow machine from passing after only
  // a few kills.
  EXPECT_GE(kills, 20);
}

}  // namespace
