/*
 * Sends requests as the page would, in JSON text, through a Bridge into a real Dispatcher, and
 * checks what comes back. Answers arrive through a reply, while channel messages and events arrive
 * at a fake window that records them. Binary results and texts sent ahead travel under one-time
 * paths instead of in the JSON. Each test builds its own Page and pumps its main loop, because
 * work done on other threads is answered only when the loop runs.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "main_loop.h"
#include "transfers.h"

using namespace velmora;

namespace {

// The window's side: what reached the page.
struct PageWindow final : platform::Window {
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::pair<int, std::string>> messages;
  // One entry for each message, in the same order, to show that delivery happens on the main
  // thread even when a worker reports.
  std::vector<std::thread::id> delivered_on;
  void emit(std::string_view name, std::string_view payload) override { events.emplace_back(name, payload); }
  void deliver(int channel, std::string_view message) override {
    messages.emplace_back(channel, message);
    delivered_on.push_back(std::this_thread::get_id());
  }
  void bring_forward() override {}
  void close() override {}
};

// Stays empty until the reply is used; either field being set counts as answered.
struct Answer {
  std::optional<std::string> text;
  std::optional<std::string> failure;
  bool given() const { return text || failure; }
};

// Holds the answer by reference, so the caller keeps it alive until the reply has been used or can
// no longer come.
platform::PageReply reply_into(Answer& answer) {
  return {[&answer](std::string text) { answer.text = std::move(text); },
          [&answer](std::string failure) { answer.failure = std::move(failure); }};
}

// A bridge over a real dispatcher, serving one page file.
struct Page {
  // Declared first because the dispatcher and the bridge are built from its poster. Members are
  // destroyed in reverse order, so both are gone before the loop is.
  MainLoop loop;
  Dispatcher dispatcher{loop.poster(), 2, 2};
  PageWindow window;
  Bridge bridge{[](std::string_view path) -> std::optional<platform::ServedFile> {
                  if (path == "/index.html") return platform::ServedFile{"text/html", "<p>"};
                  return std::nullopt;
                },
                [this](const std::string& name, Call call, Reply reply) {
                  dispatcher.dispatch(name, std::move(call), std::move(reply));
                },
                loop.poster()};
  Page() { bridge.attach(window); }

  // Turns an asynchronous request into a plain call by pumping the loop until the answer is there.
  // A command on the main thread may have answered before the pumping starts.
  Answer ask(std::string_view request) {
    Answer answer;
    bridge.request(request, reply_into(answer));
    loop.pump_until([&] { return answer.given(); });
    return answer;
  }
};

TEST(Bridge, ARequestReachesItsCommandAndTheResultComesBackAsJsonTextInKeyOrder) {
  Page page;
  page.dispatcher.add("echo", Runs::as_task, [](const Call& call) -> Result {
    // zeta stands before alpha on purpose: the page has to get the keys in the order the command
    // wrote them, not sorted.
    return Json{{"zeta", call.text("name")}, {"alpha", call.args["count"]}};
  });
  const Answer answer = page.ask(R"({"command":"echo","args":{"name":"Ruth","count":4}})");
  EXPECT_EQ(answer.text, R"({"zeta":"Ruth","alpha":4})");
}

TEST(Bridge, ACommandsFailureReachesThePageAsItsMessage) {
  Page page;
  page.dispatcher.add("fail", Runs::on_main_thread,
                      [](const Call&) -> Result { throw CommandError("That file name is not allowed."); });
  EXPECT_EQ(page.ask(R"({"command":"fail"})").failure, "That file name is not allowed.");
  // The dispatcher's own refusal takes the same way back as an exception from a command.
  EXPECT_EQ(page.ask(R"({"command":"format_disk"})").failure, "unknown command: format_disk");
}

TEST(Bridge, MalformedRequestsAreRefusedWithoutRunningAnything) {
  Page page;
  int ran = 0;
  page.dispatcher.add("count", Runs::on_main_thread, [&ran](const Call&) -> Result { return ++ran; });
  // Covers text that is no JSON, JSON that is no object, and objects whose command is absent, a
  // number or null. The last entry names the registered command but lacks its closing brace, so it
  // would show up in ran if a partial parse were accepted.
  for (const char* request : {"", "not json", "[\"count\"]", "\"count\"", "{}", R"({"command":4})",
                              R"({"command":null,"args":{}})", R"({"command":"count")"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(page.ask(request).failure, std::string(malformed_request));
  }
  EXPECT_EQ(ran, 0);
}

TEST(Bridge, TextsSentAheadBecomeTheArgumentsTheRequestNamesOnceAndAsTheyCame) {
  Page page;
  page.dispatcher.add("echo", Runs::as_task, [](const Call& call) -> Result { return call.args; });
  // Looks like JSON itself and holds quotes, a backslash, a non-ASCII letter and a final newline.
  // It has to arrive as one unchanged string, not parsed.
  const std::string text = "[{\"quote\":\"\\\" and \u00e9\"}]\n";
  EXPECT_TRUE(page.bridge.receive("/~sent/a", text));
  // Only paths for sent texts are accepted; the page's own file is not a place to send to.
  EXPECT_FALSE(page.bridge.receive("/index.html", "x"));
  const std::string request = R"({"command":"echo","args":{"name":"notes.json"},"sent":{"text":"/~sent/a"}})";
  // The request maps the argument name to the path, so the text under /~sent/a becomes args.text,
  // placed after the name given directly.
  EXPECT_EQ(page.ask(request).text, Json({{"name", "notes.json"}, {"text", text}}).dump());
  EXPECT_EQ(page.ask(request).failure, std::string(malformed_request));  // taken already
  page.bridge.receive("/~sent/b", "b");
  page.bridge.page_loading();  // a new page asks for nothing the one before it sent
  // The first request is well formed and fails only because page_loading dropped its text; the
  // others give a number for a path and an array for the whole map.
  for (const char* wrong : {R"({"command":"echo","sent":{"text":"/~sent/b"}})", R"({"command":"echo","sent":{"text":4}})",
                            R"({"command":"echo","sent":["/~sent/b"]})"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(page.ask(wrong).failure, std::string(malformed_request));
  }
}

// In contrast to a malformed request, which is refused, the command still runs here with what was
// usable. Arguments in an array become an empty object, and of the channels only a keeps its
// place, because "2" is a string and 1.5 is not a whole number.
TEST(Bridge, ArgumentsAndChannelsOfTheWrongShapeAreLeftOut) {
  Page page;
  page.dispatcher.add("shape", Runs::on_main_thread, [](const Call& call) -> Result {
    Json channels = Json::array();
    for (const auto& [key, _] : call.channels) channels.push_back(key);
    return Json{{"args", call.args}, {"channels", channels}};
  });
  EXPECT_EQ(page.ask(R"({"command":"shape","args":[1],"channels":{"a":1,"b":"2","c":1.5}})").text,
            R"({"args":{},"channels":["a"]})");
  EXPECT_EQ(page.ask(R"({"command":"shape","channels":[1]})").text, R"({"args":{},"channels":[]})");
}

TEST(Bridge, ChannelMessagesReachTheirChannelOnTheMainThreadInOrder) {
  Page page;
  page.dispatcher.add("count_up", Runs::as_task, [](const Call& call) -> Result {
    for (std::uint64_t done = 1; done <= 3; ++done) report_progress(call.channel("progress"), done, 3);
    // A channel the page did not name can still be called, so a command needs no check before it
    // reports.
    call.channel("absent")(Json("sent nowhere"));
    return nullptr;
  });
  EXPECT_EQ(page.ask(R"({"command":"count_up","channels":{"progress":7}})").text, "null");
  // Pumps on after the answer, so the test does not depend on the messages being delivered before
  // it.
  page.loop.pump_until([&] { return page.window.messages.size() == 3; });
  EXPECT_EQ(page.window.messages, (std::vector<std::pair<int, std::string>>{{7, "[1,3]"}, {7, "[2,3]"}, {7, "[3,3]"}}));
  EXPECT_EQ(page.window.delivered_on, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

// A Bytes result is answered with a text that stands for it: "~" followed by a path such as
// /~result/…, which the page then fetches. Two equal results still get different paths.
TEST(Bridge, BinaryResultsAreFetchedOnceUnderTheirOneTimePath) {
  Page page;
  page.dispatcher.add("bytes", Runs::as_task, [](const Call&) -> Result { return Bytes{0, 1, 2, 255}; });
  const auto first = page.ask(R"({"command":"bytes"})").text.value();
  const auto second = page.ask(R"({"command":"bytes"})").text.value();
  ASSERT_EQ(first.substr(0, 10), "~/~result/");
  EXPECT_NE(first, second);

  // Dropping the first character leaves the path to serve.
  const auto served = page.bridge.serve(first.substr(1));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->content_type, "application/octet-stream");
  // The length is given because the first byte is zero and would otherwise end the string at once.
  EXPECT_EQ(served->body, std::string("\x00\x01\x02\xff", 4));
  EXPECT_FALSE(page.bridge.serve(first.substr(1)));  // once only
  EXPECT_EQ(page.bridge.serve("/index.html")->body, "<p>");
  EXPECT_FALSE(page.bridge.serve("/~result/guessed"));

  // A page that loads again never fetches the results of the page before it.
  page.bridge.page_loading();
  // The second result was never fetched, so only the new page loading can have removed it.
  EXPECT_FALSE(page.bridge.serve(second.substr(1)));
}

TEST(Bridge, EventsReachThePageAsJsonTextAndInvalidUtf8IsReplaced) {
  Page page;
  // The byte 0xff never occurs in UTF-8. It comes out as U+FFFD, the bytes EF BF BD, instead of
  // making the event fail.
  page.bridge.send_event("shared-file", Json{{"name", "a.biblestudy"}, {"text", "\xff"}});
  EXPECT_EQ(page.window.events, (std::vector<std::pair<std::string, std::string>>{
                                    {"shared-file", "{\"name\":\"a.biblestudy\",\"text\":\"\xEF\xBF\xBD\"}"}}));
}

// A window closing while a transfer still reports: nothing reaches it once it is gone, and
// stopping the transfers lets the pools finish.
TEST(Bridge, ATransferReportingOnAfterTheWindowWentReachesNothing) {
  Page page;
  Transfers transfers;
  std::atomic<int> sent = 0;
  page.dispatcher.add("report", Runs::as_transfer, [&](const Call& call) -> Result {
    const Transfers::Running running(transfers, "report");
    // Keeps reporting until stop_all is called, so the window is certain to go while the transfer
    // is still running.
    while (!running.stopped()) {
      report_progress(call.channel("progress"), ++sent, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw CommandError("stopped");
  });
  Answer answer;
  page.bridge.request(R"({"command":"report","channels":{"progress":1}})", reply_into(answer));
  page.loop.pump_until([&] { return !page.window.messages.empty(); });
  page.bridge.window_gone();
  // Counted after window_gone, so messages delivered before it do not matter.
  const auto reached = page.window.messages.size();
  const int gone_at = sent;
  // Lets more than 20 further reports be made while the loop runs: if the window went at 3, this
  // waits for at least 24. Reports already posted get their chance to arrive wrongly.
  page.loop.pump_until([&] { return sent > gone_at + 20; });
  transfers.stop_all();
  page.loop.pump_until([&] { return answer.given(); });
  EXPECT_EQ(answer.failure, "stopped");
  EXPECT_EQ(page.window.messages.size(), reached);
  page.bridge.send_event("shared-file", Json::object());
  EXPECT_TRUE(page.window.events.empty());
  // The transfer's thread uses transfers and sent, which are destroyed before page, so it has to
  // have ended by here.
  EXPECT_TRUE(page.dispatcher.finish_within(std::chrono::seconds(5)));
}

}  // namespace
