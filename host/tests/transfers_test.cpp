// Downloads against the stand-in library that stalls: file commands go on beside them, and
// a download stops by its id or, as the window closes, with all the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bible_download.h"
#include "commands.h"
#include "fake_services.h"
#include "file_commands.h"
#include "library_server.h"
#include "main_loop.h"
#include "reader_folder.h"
#include "temp_folder.h"

using namespace velmora;

namespace {

struct Answer {
  std::optional<Result> result;
  std::optional<std::string> failure;
  std::atomic<bool> reported = false;  // sent progress, so it is under way
  bool given() const { return result || failure; }
};

// A reader whose downloads only a stop ends: the server's stalls outlast the client's patience.
struct Downloads : testing::Test {
  Downloads() {
    services.data = temp.path / "data";
    platform::HttpsOptions patient = Library::get().trusting("authority");
    patient.stall_limit = std::chrono::seconds(120);
    add_commands(dispatcher, reader, services, {{"Test Library", Library::get().address()}, patient}, {});
    start_reader(reader, services, false);
  }

  Answer& ask(const std::string& command, Json args) {
    auto& answer = answers.emplace_back();
    Call call;
    call.args = std::move(args);
    call.channels["progress"] = [&answer](const Json&) { answer.reported = true; };
    dispatcher.dispatch(command, std::move(call),
                        {[&answer](Result r) { answer.result = std::move(r); },
                         [&answer](std::string f) { answer.failure = std::move(f); }});
    return answer;
  }

  TempFolder temp;
  FakeServices services;
  MainLoop loop;
  Reader reader{{}};
  Dispatcher dispatcher{loop.poster(), 2, 4};
  std::deque<Answer> answers;  // stays in place as it grows
};

TEST_F(Downloads, FileCommandsAreAnsweredWhileDownloadsStallAndClosingStopsThemAll) {
  std::vector<Answer*> downloads;
  for (int i = 0; i < 4; ++i) downloads.push_back(&ask("download_bible", {{"id", "stall-" + std::to_string(i)}}));
  Answer& written = ask("write_file", {{"name", "notes.json"}, {"text", "[1]"}});
  loop.pump_until([&] { return written.given(); });  // commands run side by side: the read after it
  Answer& read = ask("read_file", {{"name", "notes.json"}});
  loop.pump_until([&] { return read.given(); });
  EXPECT_FALSE(written.failure);
  EXPECT_EQ(read.result, Result(Bytes{'[', '1', ']'}));
  for (const Answer* download : downloads) EXPECT_FALSE(download->given());

  reader.transfers.stop_all();  // as the closing reader does before it waits for the commands
  loop.pump_until([&] { return std::all_of(downloads.begin(), downloads.end(), [](Answer* d) { return d->given(); }); });
  for (const Answer* download : downloads) EXPECT_EQ(download->failure, std::string(download_stopped));
  EXPECT_TRUE(dispatcher.finish_within(std::chrono::seconds(10)));
}

TEST_F(Downloads, StoppingADownloadEndsOnlyThatOne) {
  Answer& stopped = ask("download_bible", {{"id", "stall-a"}});
  Answer& going_on = ask("download_bible", {{"id", "stall-b"}});
  loop.pump_until([&] { return stopped.reported && going_on.reported; });
  Answer& stop = ask("stop_download", {{"id", "stall-a"}});
  loop.pump_until([&] { return stopped.given() && stop.given(); });
  EXPECT_EQ(stopped.failure, std::string(download_stopped));
  EXPECT_EQ(stop.result, Result(Json(nullptr)));
  EXPECT_FALSE(going_on.given());
  reader.transfers.stop("stall-b");
  loop.pump_until([&] { return going_on.given(); });
  EXPECT_EQ(going_on.failure, std::string(download_stopped));
}

// With every transfer thread busy, a stop reaches the host before its download started: that
// download ends as it starts, and the stop is used up, so the next one goes on.
TEST_F(Downloads, AStopBeforeTheDownloadStartedEndsItAsItStartsAndOnlyOnce) {
  std::vector<Answer*> busy;
  for (int i = 0; i < 4; ++i) busy.push_back(&ask("download_bible", {{"id", "stall-" + std::to_string(i)}}));
  loop.pump_until([&] { return std::all_of(busy.begin(), busy.end(), [](Answer* d) { return d->reported.load(); }); });
  Answer& waiting = ask("download_bible", {{"id", "stall-late"}});
  Answer& stop = ask("stop_download", {{"id", "stall-late"}});
  loop.pump_until([&] { return stop.given(); });
  EXPECT_FALSE(waiting.given());
  for (int i = 0; i < 4; ++i) reader.transfers.stop("stall-" + std::to_string(i));
  loop.pump_until([&] { return waiting.given(); });
  EXPECT_EQ(waiting.failure, std::string(download_stopped));
  EXPECT_FALSE(waiting.reported);

  Answer& again = ask("download_bible", {{"id", "stall-late"}});
  loop.pump_until([&] { return again.reported.load(); });
  EXPECT_FALSE(again.given());
  reader.transfers.stop("stall-late");
  loop.pump_until([&] { return again.given(); });
  EXPECT_EQ(again.failure, std::string(download_stopped));
}

// The stop crossed its download's answer: the next download of that Bible goes on.
TEST_F(Downloads, AStopAfterTheDownloadEndedLeavesTheNextOneAlone) {
  Answer& late = ask("stop_download", {{"id", "stall-ended"}});
  loop.pump_until([&] { return late.given(); });
  Answer& next = ask("download_bible", {{"id", "stall-ended"}});
  loop.pump_until([&] { return next.reported || next.given(); });
  ASSERT_FALSE(next.given()) << "ended as stopped: " << next.failure.value_or("");
  reader.transfers.stop("stall-ended");
  loop.pump_until([&] { return next.given(); });
  EXPECT_EQ(next.failure, std::string(download_stopped));
}

}  // namespace
