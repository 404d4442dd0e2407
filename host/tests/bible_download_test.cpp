/*
 * Downloads Bible archives from a shared test library server and checks the bytes, the progress
 * and the message a reader would see. The first test calls download_bible directly for a table of
 * responses; the second goes through the dispatcher with two downloads at once. The server keeps a
 * record of the requests it saw, which both tests read with next_request, so a test has to take
 * exactly as many records as it caused or the following reads are out of step.
 */
#include "bible_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "fake_services.h"
#include "library_server.h"
#include "main_loop.h"

using namespace velmora;

namespace {

// 80 MiB, that is 80 * 1024 * 1024 bytes. The sizes in the table below are spelled out in the ids,
// so a change here needs new ids such as sized-83886080 and sized-83886081.
constexpr std::uint64_t limit = 83'886'080;
const std::string not_listed = "That Bible is not in the list.";
const std::string no_connection = "The Bible could not be downloaded. Check your internet connection and try again.";
const std::string too_large = "That download is too large to be a Bible text.";
const std::string not_there = "Test Library does not have this Bible right now. Try again later.";

std::shared_ptr<platform::HttpsClient> client_trusting(const char* authority) {
  return platform::make_https_client(Library::get().trusting(authority));
}

// The name is part of what is tested: not_there begins with it, so the two have to change
// together.
ScriptureLibrary test_library(std::string address = Library::get().address()) {
  return {"Test Library", std::move(address)};
}

// Expects byte i to be i % 251: byte 250 is 250, byte 251 is 0 and byte 256 is 5. As 251 divides
// no power of two, a lost or repeated block of, say, 4096 bytes shifts the pattern and is noticed.
// An empty body passes, so the size needs its own check.
bool is_body(const Bytes& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != i % 251) return false;
  return true;
}

struct Done {
  std::uint64_t done;
  std::uint64_t total;
};

// Checks the progress a download reported: strictly ascending (so never two messages for
// one piece), the declared total throughout, never past the limit.
void expect_progress(const std::vector<Done>& progress, std::uint64_t total) {
  // Starting from 0 also rules out a first message that reports no bytes done.
  std::uint64_t before = 0;
  for (const auto& message : progress) {
    EXPECT_GT(message.done, before);
    EXPECT_LE(message.done, limit);
    EXPECT_EQ(message.total, total);
    before = message.done;
  }
}

// Unpacks the [done, total] pair of each message. The vector is held by reference and has to
// outlive the download.
Progress record_into(std::vector<Done>& progress) {
  return [&progress](const Json& message) { progress.push_back({message[0], message[1]}); };
}

}  // namespace

// Runs each case against the same server and compares four things: the bytes or the failure
// message, the progress, whether a request was made at all, and how far the server got in
// answering it.
TEST(BibleDownload, AnswersEveryKindOfResponseWithItsBytesOrTheReadersMessage) {
  auto& library = Library::get();
  const auto trusted = client_trusting("authority");
  const auto stranger = client_trusting("stranger");
  // Nothing listens on this port, so the connection fails before any request reaches the library.
  const std::string refused = "https://127.0.0.1:" + std::to_string(closed_port());
  struct Case {
    const char* what;
    std::string id;
    std::optional<std::string> failure;
    // Stays 0 for failures, where it is not compared.
    std::uint64_t size = 0;   // of a download that succeeds
    // 0 when the server declares no length, and also where no progress is expected, since
    // expect_progress then has no message to compare.
    std::uint64_t total = 0;  // in every progress message
    // With "either" the request is still taken from the record and its path compared, but not its
    // outcome: one byte over the limit, the server may or may not have sent everything before the
    // client gives up.
    const char* server = "complete";  // what the server saw: "complete", "cut", "either" or "" (no request)
    // Null selects the client that trusts the server's certificate.
    const std::shared_ptr<platform::HttpsClient>* client = nullptr;
    std::string address = {};
  };
  const std::vector<Case> cases = {
      {"a declared length", "sized-300000", {}, 300'000, 300'000},
      {"the id's case kept", "Sized-5", {}, 5, 5},
      {"no declared length", "unsized-300000", {}, 300'000, 0},
      {"an empty body", "sized-0", {}, 0, 0},
      {"not found", "status-404", not_there},
      {"a server fault", "status-500", not_there},
      {"a redirect is not followed", "status-302", not_there},
      {"exactly the limit", "sized-83886080", {}, limit, limit},
      {"one byte more", "sized-83886081", too_large, 0, 83'886'081, "either"},
      {"one byte more, undeclared", "unsized-83886081", too_large, 0, 0, "either"},
      {"far more, stopped at once", "sized-1073741824", too_large, 0, 1'073'741'824, "cut"},
      {"an empty id", "", not_listed, 0, 0, ""},
      {"a space", "eng web", not_listed, 0, 0, ""},
      {"a slash", "../x", not_listed, 0, 0, ""},
      {"a dot", "eng.web", not_listed, 0, 0, ""},
      {"a query", "a?b", not_listed, 0, 0, ""},
      {"a non-ASCII letter", "espa\xc3\xb1ol", not_listed, 0, 0, ""},
      {"a body broken off", "short", no_connection, 0, 1000},
      {"a stall", "stall", no_connection, 0, 1000, "cut"},
      {"connection refused", "sized-10", no_connection, 0, 0, "", nullptr, refused},
      {"an untrusted certificate", "sized-10", no_connection, 0, 0, "", &stranger},
      // Last, so a request that should not have been made shows up here.
      {"the server still in step", "sized-1", {}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Done> progress;
    std::optional<Bytes> bytes;
    std::string failure;
    const auto& client = c.client ? *c.client : trusted;
    const auto address = c.address.empty() ? library.address() : c.address;
    // Only CommandError is turned into a message to compare; another exception type leaves the
    // loop and fails the test.
    try {
      Transfers transfers;
      bytes = download_bible(*client, test_library(address), c.id, record_into(progress), transfers);
    } catch (const CommandError& error) {
      failure = error.what();
    }
    if (c.failure) {
      EXPECT_FALSE(bytes);
      EXPECT_EQ(failure, *c.failure);
    } else {
      ASSERT_TRUE(bytes) << failure;
      EXPECT_EQ(bytes->size(), c.size);
      EXPECT_TRUE(is_body(*bytes));
      // Progress is reported exactly when there are bytes: sized-0 succeeds without a single
      // message.
      EXPECT_EQ(progress.empty(), c.size == 0);
      if (!progress.empty()) EXPECT_EQ(progress.back().done, c.size);
    }
    // Checked for failed downloads too: one that breaks off may have reported some pieces, but
    // with the declared total, 1000 for "short", and within the limit.
    expect_progress(progress, c.total);
    const std::string server = c.server;
    // No record is taken here because none should exist. A request made by mistake would be read
    // by the next case that expects one, whose path then differs.
    if (server.empty()) continue;
    const std::string seen = library.next_request();
    const std::string path = "/Scriptures/" + c.id + "_usfm.zip ";
    // A record is the path, a space and the outcome, for example "/Scriptures/sized-5_usfm.zip
    // complete". The loop stops on a mismatch, since the later records would be out of step as
    // well.
    ASSERT_EQ(seen.substr(0, path.size()), path);
    const std::string outcome = seen.substr(path.size());
    if (server == "complete") EXPECT_EQ(outcome, "complete");
    if (server == "cut") {
      std::uint64_t sent = 0;
      ASSERT_EQ(std::sscanf(outcome.c_str(), "cut %lu", &sent), 1) << outcome;
      // Applies only to sized-1073741824, the one total above 167,772,160. The server has to have
      // been cut off before sending that much, which shows the client stops early instead of
      // reading the gigabyte and then refusing it.
      if (c.total > 2 * limit) EXPECT_LT(sent, 2 * limit);
    }
  }
}

// The server answers either only once both requests are in at the same time.
TEST(BibleDownload, DownloadsRunAtOnceEachReportingOnItsOwnChannel) {
  MainLoop loop;
  Dispatcher dispatcher(loop.poster(), 4, 2);
  Reader reader{{}};
  FakeServices services;
  add_commands(dispatcher, reader, services, {test_library(), Library::get().trusting("authority")}, {});
  struct Download {
    std::uint64_t size;
    std::vector<Done> progress;
    std::optional<Result> result;
    std::optional<std::string> failure;
  };
  // Filled completely before the loop, because the callbacks keep references to the elements and a
  // growing vector would move them.
  std::vector<Download> downloads = {{200'000}, {500'000}};
  for (auto& download : downloads) {
    Call call;
    call.args = {{"id", "pair-" + std::to_string(download.size)}};
    call.channels["progress"] = record_into(download.progress);
    dispatcher.dispatch("download_bible", std::move(call),
                        {[&download](Result r) { download.result = std::move(r); },
                         [&download](std::string f) { download.failure = std::move(f); }});
  }
  // Waits for a result or a failure from each download, so a failed one ends the wait too and is
  // reported below.
  loop.pump_until([&] {
    for (const auto& d : downloads)
      if (!d.result && !d.failure) return false;
    return true;
  });
  for (const auto& download : downloads) {
    // The failure is read only when the assertion fails, and by then it is set because the wait
    // above requires one of the two.
    ASSERT_TRUE(download.result) << *download.failure;
    EXPECT_EQ(std::get<Bytes>(*download.result).size(), download.size);
    ASSERT_FALSE(download.progress.empty());
    // Each channel has to carry its own total, so a message that strayed from the 500,000-byte
    // download into the 200,000-byte one fails here.
    expect_progress(download.progress, download.size);
    EXPECT_EQ(download.progress.back().done, download.size);
  }
  auto& library = Library::get();
  std::vector<std::string> seen = {library.next_request(), library.next_request()};
  // Which download is recorded first is left open, so the records are sorted before the
  // comparison.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"/Scriptures/pair-200000_usfm.zip complete",
                                            "/Scriptures/pair-500000_usfm.zip complete"}));
}
