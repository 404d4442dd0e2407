// The protocol between the page's bridge and the commands: a request's text becomes a command
// name and its call, a result becomes the reply's text, and binary results wait under a
// one-time page path until the page fetches them. Long texts come the other way as bodies
// sent to a page path that the page chose, which the request then names: neither side
// escapes, parses or converts them on the way.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dispatcher.h"
#include "platform/platform.h"

namespace velmora {

inline constexpr std::string_view malformed_request = "The reader could not understand that request.";

// Texts the page sent for its next requests, by the page path it sent each to.
using SentTexts = std::map<std::string, std::string, std::less<>>;

class Bridge final : public platform::PageHost {
 public:
  using PageSource = std::function<std::optional<platform::ServedFile>(std::string_view path)>;
  using CommandSink = std::function<void(const std::string& name, Call call, Reply reply)>;

  // `to_main` hands a channel's messages from any thread to the main thread.
  Bridge(PageSource page, CommandSink commands, Dispatcher::ToMain to_main);

  // The window the page is shown in; until then and once it is gone, events and channel
  // messages are dropped.
  void attach(platform::Window& window) { window_ = &window; }
  // Sends a named event to every listener of the page.
  void send_event(std::string_view name, const Json& payload);

  std::optional<platform::ServedFile> serve(std::string_view path) override;
  void request(std::string_view text, platform::PageReply reply) override;
  bool receive(std::string_view path, std::string body) override;
  void page_loading() override {
    parked_.clear();
    sent_.clear();
  }
  void window_gone() override { window_ = nullptr; }
  bool close_requested() override { return !close_request_ || close_request_(); }
  // Decides whether a window asked to close closes at once; without it, it always does.
  void on_close_request(std::function<bool()> decide) { close_request_ = std::move(decide); }

 private:
  // The reply's text for `result`: JSON text, or "~" and the page path where bytes wait.
  std::string reply_text(Result result);

  PageSource page_;
  CommandSink commands_;
  Dispatcher::ToMain to_main_;
  platform::Window* window_ = nullptr;
  std::function<bool()> close_request_;
  std::map<std::string, Bytes, std::less<>> parked_;  // binary results waiting for the page
  SentTexts sent_;
};

}  // namespace velmora
