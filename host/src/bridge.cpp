#include "bridge.h"

#include <cstdio>
#include <random>

namespace velmora {
namespace {

constexpr std::string_view parked_prefix = "/~result/";
constexpr std::string_view sent_prefix = "/~sent/";

// A path no page could guess, so only the page the result was meant for fetches it.
std::string one_time_token() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    token += part;
  }
  return token;
}

// JSON text as the page reads it (invalid UTF-8 replaced, never a throw).
std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A request the page sent: the command's name and its call, or nothing when it is malformed.
struct Request {
  std::string command;
  Call call;
};

// Turns a channel id the page passed into the Progress a command sends on.
using ChannelMaker = std::function<Progress(int channel)>;

// The arguments the request's "sent" object names take the texts the page sent to the
// paths it gives for them; each text serves one request.
bool take_sent(const Json& request, SentTexts& sent, Json& args) {
  if (!request.contains("sent")) return true;
  const Json& named = request["sent"];
  if (!named.is_object()) return false;
  for (const auto& [key, path] : named.items()) {
    const auto found = path.is_string() ? sent.find(path.get<std::string>()) : sent.end();
    if (found == sent.end()) return false;
    args[key] = std::move(found->second);
    sent.erase(found);
  }
  return true;
}

std::optional<Request> parse_request(std::string_view text, SentTexts& sent, const ChannelMaker& channel) {
  Json request = Json::parse(text, nullptr, false);
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string()) return std::nullopt;
  Request parsed{request["command"].get<std::string>(), {}};
  if (request.contains("args") && request["args"].is_object()) parsed.call.args = request["args"];
  if (!take_sent(request, sent, parsed.call.args)) return std::nullopt;
  if (request.contains("channels") && request["channels"].is_object())
    for (const auto& [key, id] : request["channels"].items())
      if (id.is_number_integer()) parsed.call.channels.emplace(key, channel(id.get<int>()));
  return parsed;
}

}  // namespace

Bridge::Bridge(PageSource page, CommandSink commands, Dispatcher::ToMain to_main)
    : page_(std::move(page)), commands_(std::move(commands)), to_main_(std::move(to_main)) {}

void Bridge::send_event(std::string_view name, const Json& payload) {
  if (window_) window_->emit(name, json_text(payload));
}

// JSON results travel as text, since a value built natively would lose its key order.
// Bytes cannot travel in a reply at all (an ArrayBuffer arrives as an empty object), so
// they wait under a one-time page path that the bridge fetches; "~" marks that path,
// as no JSON text begins with it.
std::string Bridge::reply_text(Result result) {
  if (auto* json = std::get_if<Json>(&result)) return json_text(*json);
  std::string path = std::string(parked_prefix) + one_time_token();
  parked_.insert_or_assign(path, std::move(std::get<Bytes>(result)));
  return "~" + path;
}

std::optional<platform::ServedFile> Bridge::serve(std::string_view path) {
  const auto found = parked_.find(path);
  if (found == parked_.end()) return page_(path);
  platform::ServedFile file{"application/octet-stream", std::string(found->second.begin(), found->second.end())};
  parked_.erase(found);
  return file;
}

bool Bridge::receive(std::string_view path, std::string body) {
  if (path.substr(0, sent_prefix.size()) != sent_prefix) return false;
  sent_.insert_or_assign(std::string(path), std::move(body));
  return true;
}

void Bridge::request(std::string_view text, platform::PageReply reply) {
  auto request = parse_request(text, sent_, [this](int channel) -> Progress {
    return [this, channel](const Json& message) {
      to_main_([this, channel, text = json_text(message)] {
        if (window_) window_->deliver(channel, text);
      });
    };
  });
  if (!request) {
    reply.failed(std::string(malformed_request));
    return;
  }
  commands_(request->command, std::move(request->call),
            Reply{[this, done = std::move(reply.done)](Result result) { done(reply_text(std::move(result))); },
                  std::move(reply.failed)});
}

}  // namespace velmora
