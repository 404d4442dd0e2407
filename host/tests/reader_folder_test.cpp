/*
 * Exercises the life of the reader's folder: picking it at start, moving it, taking over one
 * already in use, going back, and reading and writing files in it. The fixture keeps everything
 * under one temporary folder, with fake services standing in for the folder picker and a record
 * file, folder.txt, naming a folder other than the standard one. Most tests call the functions
 * directly and then compare three things that must agree: the folder in use, the record and the
 * files on disk. The last tests send the same work as commands through the bridge and dispatcher,
 * checking the reply texts a page would get.
 */
#include "reader_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "bridge.h"
#include "commands.h"
#include "dispatcher.h"
#include "fake_services.h"
#include "main_loop.h"
#include "file_commands.h"
#include "reader_files.h"
#include "settings.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// Tests must call start() before using files, since that is what settles the folder in use. No
// record on disk means the standard folder, so several tests check that the record is absent as
// well as where the files are.
class Folders : public testing::Test {
 protected:
  Folders() { services.data = temp / "data"; }

  Json start() { return start_reader(reader, services, true); }
  fs::path standard() const { return temp / "data" / "library"; }
  fs::path record() const { return temp / "data" / "folder.txt"; }
  // The lambda returns the path by value, so the caller holds a copy and no reference to the
  // shared folder state.
  fs::path in_use() {
    return reader.folder.with([](const fs::path& f) { return f; });
  }
  // Drops the answer of write_reader_file. A write refused because of an outside change is
  // reported in that answer, not thrown, so tests about refusals call the function itself.
  void write(const std::string& name, const std::string& text) { write_reader_file(reader, name, text); }

  // Declared first and so destroyed last, after the services and reader that work with paths
  // inside it.
  TempFolder temp;
  FakeServices services;
  Reader reader{{{"a.biblestudy", "one"}, {"b.biblebackup", "two"}}};
};

TEST_F(Folders, FirstStartMakesTheStandardFolderAndHandsOverTheLaunchFilesOnce) {
  const Json first = start();
  EXPECT_EQ(
      first.dump(),
      Json({{"folder", standard().string()},
            {"standard", true},
            {"missing", false},
            {"version", settings::version},
            {"updates", true},
            {"opened", {{{"name", "a.biblestudy"}, {"text", "one"}}, {{"name", "b.biblebackup"}, {"text", "two"}}}}})
          .dump());
  EXPECT_TRUE(fs::is_directory(standard() / "bibles"));
  // The first start used up the launch files, so a second start on the same reader does not open
  // them again.
  EXPECT_EQ(start()["opened"], Json::array());
}

TEST_F(Folders, ABlankRecordMeansTheStandardFolder) {
  // U+3000 is a wide space taking three bytes in UTF-8, so trimming has to know more than the
  // ASCII blanks.
  write_file(record(), "  \r\n\t\u3000\n");
  EXPECT_EQ(start()["standard"], true);
  EXPECT_EQ(in_use(), standard());
}

TEST_F(Folders, ARecordNamingAGoneFolderIsMissingAndCreatesNothing) {
  const fs::path gone = temp / "usb" / "Bible Reader";
  // The blank and newline around the path are trimmed, but the space inside "Bible Reader" has to
  // survive.
  write_file(record(), " " + gone.string() + "\n");
  const Json record = start();
  EXPECT_EQ(record["folder"], gone.string());
  EXPECT_EQ(record["standard"], false);
  EXPECT_EQ(record["missing"], true);
  // Even the parent is not created, and the standard folder is not made as a substitute. The
  // missing folder stays the one in use, so an unplugged drive is reported instead of being
  // silently replaced by an empty library.
  EXPECT_FALSE(fs::exists(temp / "usb"));
  EXPECT_FALSE(fs::exists(standard()));
  EXPECT_EQ(in_use(), gone);
}

TEST_F(Folders, FromAMissingFolderBackToTheStandardOne) {
  for (const bool standard_has_files : {true, false}) {
    SCOPED_TRACE(standard_has_files);
    // Clears what the previous pass left, so the second pass really meets a standard folder
    // without files.
    fs::remove_all(standard());
    if (standard_has_files) write_file(standard() / "notes.json", "[old]");
    write_file(record(), (temp / "unplugged").string());
    ASSERT_EQ(start()["missing"], true);
    // The kind depends on the target: "found" when it already holds reader files, otherwise
    // "moved", even though the missing folder has nothing to bring along.
    EXPECT_EQ(use_standard_folder(reader, services)["kind"], standard_has_files ? "found" : "moved");
    EXPECT_FALSE(fs::exists(record()));
    EXPECT_EQ(in_use(), standard());
    EXPECT_EQ(read_reader_file(reader, "notes.json"), standard_has_files ? std::optional<std::string>("[old]") : std::nullopt);
  }
}

TEST_F(Folders, ChoosingAnEmptyFolderMovesEverythingIntoItsOwnSubFolder) {
  start();
  write("notes.json", "[1]");
  write("deleted.json", "{}");
  write("bibles/added-x.json", "{\"x\":1}");
  const fs::path usb = temp / "usb";
  fs::create_directories(usb);
  // The fake picker answers with this path; left unset, it acts as a cancelled dialog.
  services.chosen = usb;
  const Json change = choose_folder(reader, services);
  EXPECT_EQ(services.asked, std::vector<std::string>{"Choose where to keep your Bibles, notes and studies"});
  // The picked folder itself is not used: a "Bible Reader" folder inside it receives the files,
  // keeping them apart from whatever else the user stores there.
  EXPECT_EQ(change.dump(),
            Json({{"folder", (usb / "Bible Reader").string()}, {"standard", false}, {"kind", "moved"}}).dump());
  EXPECT_EQ(read_file(usb / "Bible Reader" / "notes.json"), "[1]");
  EXPECT_EQ(read_file(usb / "Bible Reader" / "deleted.json"), "{}");
  EXPECT_EQ(read_file(usb / "Bible Reader" / "bibles" / "added-x.json"), "{\"x\":1}");
  EXPECT_EQ(read_file(record()), (usb / "Bible Reader").string());
  EXPECT_FALSE(fs::exists(standard()));  // emptied, so tidied away
  EXPECT_EQ(read_reader_file(reader, "notes.json"), "[1]");

  // Back to the standard folder: the record goes, and the user's own file keeps the old folder.
  write_file(usb / "Bible Reader" / "my letter.txt", "mine");
  const Json back = use_standard_folder(reader, services);
  EXPECT_EQ(back["kind"], "moved");
  EXPECT_EQ(back["standard"], true);
  EXPECT_FALSE(fs::exists(record()));
  EXPECT_EQ(read_file(standard() / "notes.json"), "[1]");
  EXPECT_EQ(read_file(usb / "Bible Reader" / "my letter.txt"), "mine");
  // Only the reader's own files and its bibles folder are removed from the folder left behind; the
  // letter stays, and so the folder does too.
  EXPECT_FALSE(fs::exists(usb / "Bible Reader" / "notes.json"));
  EXPECT_FALSE(fs::exists(usb / "Bible Reader" / "bibles"));
}

TEST_F(Folders, MovedFilesAreStillCheckedForChangesFromOutside) {
  start();
  read_reader_file(reader, "notes.json");
  write("notes.json", "[1]");
  // Called directly, move_folder uses the given path as it is; the added "Bible Reader" level
  // comes from choose_folder.
  move_folder(reader, services, temp / "usb");
  write_file(temp / "usb" / "notes.json", "[1,2]");  // a sync tool, after the move
  // What the reader last knew of each file has to move along with the folder. It knew "[1]" but
  // finds "[1,2]", so "[1,3]" is not written and the answer carries the other program's text.
  EXPECT_EQ(write_reader_file(reader, "notes.json", "[1,3]"), Json({{"outside", "[1,2]"}}));
  EXPECT_EQ(read_file(temp / "usb" / "notes.json"), "[1,2]");
}

TEST_F(Folders, AFolderThatHoldsReaderFilesIsTakenUpAsItIs) {
  // A single file is enough to make a folder count as in use, be it a store file, the deletions
  // file or a Bible.
  for (const std::string held : {"notes.json", "deleted.json", "bibles/kjv-1.json"}) {
    SCOPED_TRACE(held);
    // Inside the test's own folder: a second TempFolder would have the same path and
    // take the standard folder with it when it goes.
    const fs::path other = temp / ("other-" + fs::path(held).stem().string());
    write_file(*reader_file_path(other, held), "theirs");
    start();
    write("settings.json", "mine");
    services.chosen = other;
    const Json change = choose_folder(reader, services);
    EXPECT_EQ(change["kind"], "found");
    EXPECT_EQ(change["folder"], other.string());
    EXPECT_FALSE(fs::exists(other / "settings.json"));  // nothing copied
    EXPECT_EQ(read_file(standard() / "settings.json"), "mine");
    EXPECT_EQ(read_file(record()), other.string());
    EXPECT_EQ(in_use(), other);
    // Back to the standard folder, so that the next pass starts without a record.
    use_standard_folder(reader, services);
  }
}

TEST_F(Folders, AFolderTakenUpAsItIsCanBeLeftForTheEarlierOneAndItsRecord) {
  const fs::path usb = temp / "usb", other = temp / "other";
  write_file(other / "notes.json", "theirs");
  const std::string earlier_kept = "There is no earlier folder to go back to.";
  start();
  // Nothing to go back to after a plain start, nor after a move below. Only taking up a folder as
  // it is leaves an earlier one behind.
  EXPECT_THROW(return_to_earlier_folder(reader, services), CommandError);
  services.chosen = usb;
  ASSERT_EQ(choose_folder(reader, services)["kind"], "moved");  // into usb/Bible Reader: nothing to go back to
  EXPECT_THROW(return_to_earlier_folder(reader, services), CommandError);
  // The first pass starts from usb/Bible Reader, which needs a record. The switch at the end of
  // the pass makes the standard folder the earlier one for the second, where going back has to
  // remove the record instead.
  for (const bool earlier_is_standard : {false, true}) {
    SCOPED_TRACE(earlier_is_standard);
    const fs::path earlier = in_use();
    services.chosen = other;
    ASSERT_EQ(choose_folder(reader, services)["kind"], "found");
    return_to_earlier_folder(reader, services);
    EXPECT_EQ(in_use(), earlier);
    EXPECT_EQ(fs::exists(record()), !earlier_is_standard);
    if (!earlier_is_standard) EXPECT_EQ(read_file(record()), earlier.string());
    // Going back takes nothing from the folder being left, as its files were there before the
    // reader came.
    EXPECT_EQ(read_file(other / "notes.json"), "theirs");
    // Going back uses up the earlier folder, so a second call is refused instead of switching to
    // and fro.
    try {
      return_to_earlier_folder(reader, services);
      ADD_FAILURE() << "went back twice";
    } catch (const CommandError& error) {
      EXPECT_EQ(error.what(), earlier_kept);
    }
    use_standard_folder(reader, services);
  }
}

TEST_F(Folders, TheFolderInUseIsTheSameAndNothingChanges) {
  start();
  write("notes.json", "[1]");
  // The trailing slash makes the text differ from the path in use, so a plain string comparison
  // would take it for another folder.
  services.chosen = standard().string() + "/";
  EXPECT_EQ(choose_folder(reader, services)["kind"], "same");
  EXPECT_FALSE(fs::exists(record()));
  // Backslashes count as slashes, and doubled or trailing separators are ignored. Case and the
  // leading slash still matter.
  EXPECT_TRUE(same_folder("/a/b", "\\a\\b\\"));
  EXPECT_TRUE(same_folder("/a//b", "/a/b"));
  EXPECT_FALSE(same_folder("/a/b", "/a/B"));
  EXPECT_FALSE(same_folder("/a/b", "a/b"));
}

TEST_F(Folders, CancellingThePickerChangesNothing) {
  start();
  // A cancelled picker gives JSON null, which the page can tell from the object describing a
  // change.
  EXPECT_EQ(choose_folder(reader, services), nullptr);
  EXPECT_EQ(in_use(), standard());
}

TEST_F(Folders, ACopyThatReadsBackDifferentlyKeepsTheOldFolderInUse) {
  start();
  write("notes.json", "[1]");
  write("studies.json", "[2]");
  CopyFiles damaging = real_copy_files();
  // The write itself succeeds but stores "[2]?" instead of "[2]" for studies.json, so only reading
  // the copy back can reveal the damage.
  damaging.write = [](const fs::path& path, std::string_view bytes) {
    safe_write(path, path.filename() == "studies.json" ? std::string(bytes) + "?" : std::string(bytes));
  };
  try {
    move_folder(reader, services, temp / "usb", damaging);
    FAIL() << "the move should fail";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "studies.json was not copied correctly.");
  }
  // The switch comes after every copy has been checked: on failure the old folder is still in use,
  // no record exists and the original is intact.
  EXPECT_EQ(in_use(), standard());
  EXPECT_FALSE(fs::exists(record()));
  EXPECT_EQ(read_file(standard() / "studies.json"), "[2]");
}

TEST_F(Folders, AWriteDuringAMoveWaitsAndLandsInTheNewFolder) {
  start();
  write("notes.json", "before");
  std::atomic<bool> moving = false, writer_started = false;
  CopyFiles slow = real_copy_files();
  // Runs inside the move, at its first read. It lets the writer go and then holds the move open,
  // so that the write falls in the middle of it.
  slow.read = [&](const fs::path& path) {
    moving = true;
    while (!writer_started) std::this_thread::yield();
    // The pause makes the overlap likely, not certain; a writer that comes later still has to end
    // up in the new folder, so the test does not fail by chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer is now waiting
    return real_copy_files().read(path);
  };
  std::thread writer([&] {
    while (!moving) std::this_thread::yield();
    writer_started = true;
    write("notes.json", "during");
  });
  move_folder(reader, services, temp / "usb", slow);
  writer.join();
  // A write slipping in between copy and clean-up would be lost with the old file or leave one
  // there. "during" in the new folder and no file in the old one rule out both.
  EXPECT_EQ(read_file(temp / "usb" / "notes.json"), "during");
  EXPECT_FALSE(fs::exists(standard() / "notes.json"));
}

TEST_F(Folders, FileCommandsCheckNamesAndReportTheSystemsText) {
  start();
  // An absent file is an ordinary answer when reading, while removing one, below, is a failure.
  EXPECT_EQ(read_reader_file(reader, "settings.json"), std::nullopt);
  // Turns the thrown CommandError into its text. Other exceptions pass through and fail the test.
  const auto failure = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const CommandError& error) {
      return std::string(error.what());
    }
    return std::string("no failure");
  };
  EXPECT_EQ(failure([&] { write("../notes.json", "x"); }), "That file name is not allowed.");
  EXPECT_EQ(failure([&] { write("bibles/Kjv.json", "x"); }), "That file name is not allowed.");
  EXPECT_EQ(failure([&] { remove_reader_file(reader, "bibles/never.json"); }),
            "No such file or directory (os error 2)");
  // A store file's bytes come as they are (the page finds one not UTF-8 damaged); a Bible
  // file must be UTF-8.
  write_file(standard() / "notes.json", "bad \xff");
  EXPECT_EQ(read_reader_file(reader, "notes.json"), "bad \xff");
  write_file(standard() / "bibles" / "a-2.json", "bad \xff");
  EXPECT_EQ(failure([&] { read_reader_file(reader, "bibles/a-2.json"); }), "stream did not contain valid UTF-8");
  // Removal does not look at the content, so a Bible file that cannot be read can still be
  // deleted.
  remove_reader_file(reader, "bibles/a-2.json");
  write("bibles/a-1.json", "{}");
  EXPECT_EQ(list_bibles(reader), Json::array({"bibles/a-1.json"}));
  remove_reader_file(reader, "bibles/a-1.json");
  EXPECT_EQ(list_bibles(reader), Json::array());
}

TEST_F(Folders, ConflictCopiesAreListedReadAndRemovedButNeverWrittenOrRemembered) {
  start();
  const std::string copy = "notes.sync-conflict-20270104-123456-ABCDEFG.json";
  write_file(standard() / copy, "[theirs]");
  write_file(standard() / "notes-conflict-x.json", "[other]");
  write("deleted.json", "{}");
  // Sorted by bytes, the hyphen (0x2D) comes before the dot (0x2E).
  EXPECT_EQ(list_conflicts(reader), Json::array({"notes-conflict-x.json", copy}));
  EXPECT_EQ(read_reader_file(reader, copy), "[theirs]");
  write_file(standard() / copy, "[changed]");
  EXPECT_FALSE(changed_outside(reader, copy));  // never compared with what the reader read
  try {
    write(copy, "[mine]");
    FAIL() << "the write should be refused";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "That file name is not allowed.");
  }
  EXPECT_EQ(read_file(standard() / copy), "[changed]");
  remove_reader_file(reader, copy);
  EXPECT_EQ(list_conflicts(reader), Json::array({"notes-conflict-x.json"}));
  // deleted.json is a store file like the others: a change from outside is seen.
  write_file(standard() / "deleted.json", "{\"notes\":{}}");
  EXPECT_TRUE(changed_outside(reader, "deleted.json"));
}

TEST_F(Folders, SaveCopyOffersOneFilterAndWritesOnlyWhenAPlaceIsChosen) {
  const std::vector<std::tuple<std::string, std::string, std::string>> filters = {
      {"x.biblebackup", "BIBLEBACKUP", "biblebackup"}, {"y.html", "HTML", "html"}, {"plain", "TXT", "txt"}};
  // The label is the extension in capitals and the pattern is the extension without its dot; a
  // name without an extension falls back to txt.
  for (const auto& [name, label, pattern] : filters) {
    const auto filter = save_filter(services, name);
    EXPECT_EQ(filter.label, label);
    EXPECT_EQ(filter.pattern, pattern);
  }
  // No place is chosen yet, so the answer is false, though the user was asked.
  EXPECT_FALSE(save_copy(services, "x.biblebackup", "text"));
  EXPECT_EQ(services.asked, std::vector<std::string>{"x.biblebackup"});
  services.chosen = temp / "saved.biblebackup";
  EXPECT_TRUE(save_copy(services, "x.biblebackup", "text"));
  EXPECT_EQ(read_file(temp / "saved.biblebackup"), "text");
  EXPECT_EQ(services.filter.label, "BIBLEBACKUP");
}

}  // namespace

// The commands as the page calls them, over the bridge; answers are the reply texts.
struct BridgedCommands {
  // The reader and services are the fixture's, so files written directly by a test and those
  // written by commands share the same folder and the same memory of what was last read.
  BridgedCommands(Reader& reader, FakeServices& services) { add_commands(dispatcher, reader, services, {}, {}); }

  std::string ask(const std::string& name, const std::string& command = "read_file", const Json& more = {}) {
    std::optional<std::string> answer;
    Json args = {{"name", name}};
    // By default, more is JSON null, which cannot be merged; an object adds its entries beside the
    // name.
    if (more.is_object()) args.update(more);
    // Both callbacks write to a local by reference, so they have to run before this function
    // returns; pumping the loop until an answer exists sees to that.
    bridge.request(Json({{"command", command}, {"args", args}}).dump(),
                   {[&](std::string reply) { answer = std::move(reply); },
                    [&](std::string failure) { answer = "failed: " + failure; }});
    loop.pump_until([&] { return answer.has_value(); });
    return *answer;
  }
  std::string bytes_of(const std::string& reply) {
    // File contents are not in the reply itself: it holds a marker and a path, "~/~result/" being
    // ten characters. Dropping the first "~" leaves the path to fetch from the bridge. Failures
    // come back as readable text, cut to 40 characters, so that a failed comparison explains
    // itself.
    if (reply.substr(0, 10) != "~/~result/") return "not bytes: " + reply.substr(0, 40);
    const auto served = bridge.serve(reply.substr(1));
    return served ? std::string(served->body.begin(), served->body.end()) : "not served";
  }

  // Declared before the dispatcher and bridge because both take a poster from it when built, and
  // so destroyed after them.
  MainLoop loop;
  Dispatcher dispatcher{loop.poster(), 2, 2};
  Bridge bridge{[](std::string_view) -> std::optional<platform::ServedFile> { return std::nullopt; },
                [this](const std::string& name, Call call, Reply reply) {
                  dispatcher.dispatch(name, std::move(call), std::move(reply));
                },
                loop.poster()};
};

TEST_F(Folders, FileTextsGoBackAsBytesOnTheBridgesBinaryPath) {
  start();
  // Megabytes with everything JSON text would escape: quotes, backslashes, controls, non-ASCII.
  const std::string text = "[{\"text\":\"\\\"J\u00f6b\\\" \\\\ \\n \xC3\xA4 " + std::string(3'000'000, 'x') + "\"}]";
  write("notes.json", text);
  BridgedCommands commands(reader, services);
  const auto ask = [&](const std::string& name, const std::string& command = "read_file", const Json& more = {}) {
    return commands.ask(name, command, more);
  };
  const auto bytes_of = [&](const std::string& reply) { return commands.bytes_of(reply); };
  // EXPECT_TRUE instead of EXPECT_EQ, which would print megabytes of text on failure.
  EXPECT_TRUE(bytes_of(ask("notes.json")) == text);  // byte for byte, unescaped
  EXPECT_EQ(ask("studies.json"), "null");
  EXPECT_EQ(ask("../notes.json"), "failed: That file name is not allowed.");

  // A write refused because another program changed the file answers with that file, as bytes.
  const std::string theirs = text + " and theirs";
  write_file(standard() / "notes.json", theirs);
  EXPECT_TRUE(bytes_of(ask("notes.json", "write_file", {{"text", "[]"}})) == theirs);
  // The refusal handed over the other program's text, so the reader now knows it and the next
  // write goes through.
  EXPECT_EQ(ask("notes.json", "write_file", {{"text", "[1]"}}), "null");
  fs::remove(standard() / "notes.json");
  // The file was deleted from outside, so there is no text to hand back; the null sits inside an
  // object to keep it apart from the bare null of a successful write.
  EXPECT_EQ(ask("notes.json", "write_file", {{"text", "[2]"}}), R"({"outside":null})");
}

TEST_F(Folders, TheNewerCommandsAnswerThePageAsItExpects) {
  start();
  BridgedCommands commands(reader, services);
  write_file(standard() / "notes-conflict-1.json", "[c]");
  EXPECT_EQ(commands.ask("", "list_conflicts"), R"(["notes-conflict-1.json"])");
  EXPECT_EQ(commands.bytes_of(commands.ask("notes-conflict-1.json")), "[c]");
  EXPECT_EQ(commands.ask("notes-conflict-1.json", "write_file", {{"text", "[]"}}),
            "failed: That file name is not allowed.");
  EXPECT_EQ(commands.ask("notes-conflict-1.json", "remove_file"), "null");
  EXPECT_EQ(commands.ask("", "list_conflicts"), "[]");

  // Another reader holding the folder lock: the write is neither done nor a failure.
  reader.lock_wait = std::chrono::milliseconds(50);
  // A flock belongs to the open file description, so a separate open conflicts with the reader's
  // own lock even within one process.
  const int other = open(standard().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  EXPECT_EQ(commands.ask("settings.json", "write_file", {{"text", "{}"}}), R"({"busy":true})");
  // Closing the only descriptor releases the lock, and the same write then succeeds.
  close(other);
  EXPECT_EQ(commands.ask("settings.json", "write_file", {{"text", "{}"}}), "null");

  std::vector<std::string> told;
  reader.page_still_saving = [&] { told.push_back("still saving"); };
  reader.page_writes_sent = [&] { told.push_back("may close"); };
  EXPECT_EQ(commands.ask("", "still_saving"), "null");
  EXPECT_EQ(commands.ask("", "may_close"), "null");
  // Each command is answered before the next is sent, so the order of these entries is fixed.
  EXPECT_EQ(told, (std::vector<std::string>{"still saving", "may close"}));
}
