// The protocol between the page's bridge and the commands: a request's text becomes a command
// name and its call, a result becomes the reply's text, and binary results wait under a
// one-time page path until the page fetches them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dispatcher.h"
#include "platform/platform.h"

namespace velmora {

// A request the page sent: the command's name and its call, or nothing when it is malformed.
struct Request {
  std::string command;
  Call call;
};

// Turns a channel id the page passed into the Progress a command sends on.
using ChannelMaker = std::function<Progress(int channel)>;

std::optional<Request> parse_request(std::string_view text, const ChannelMaker& channel);

// JSON text as the page reads it (invalid UTF-8 replaced, never a throw).
std::string json_text(const Json& value);

inline constexpr std::string_view malformed_request = "The reader could not understand that request.";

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
  void page_loading() override { parked_.clear(); }
  void window_gone() override { window_ = nullptr; }

  // The reply's text for `result`: JSON text, or "~" and the page path where bytes wait.
  std::string reply_text(Result result);

 private:
  PageSource page_;
  CommandSink commands_;
  Dispatcher::ToMain to_main_;
  platform::Window* window_ = nullptr;
  std::map<std::string, Bytes, std::less<>> parked_;  // binary results waiting for the page
};

}  // namespace velmora
