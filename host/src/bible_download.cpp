/*
 * Builds the zip's address from a library and an id, and collects the body in memory up to a size
 * limit. The client drives a Gatherer, whose return values say whether to go on and whose flags
 * keep the reason for a refusal. Once `get` returns, download_bible turns a stop, a flag or a
 * failed outcome into one message, or moves the bytes out.
 */
#include "bible_download.h"

#include <algorithm>
#include <cstdint>

#include "scripture_library.h"

namespace velmora {
namespace {

// The same limit the zip reader holds: nothing larger is a Bible text.
constexpr std::uint64_t largest_download = 83'886'080;

const std::string not_listed = "That Bible is not in the list.";
const std::string no_connection = "The Bible could not be downloaded. Check your internet connection and try again.";
const std::string too_large = "That download is too large to be a Bible text.";

bool is_id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Gathers the body, reporting each piece, and stops as soon as it passes the limit.
class Gatherer final : public platform::HttpsReceiver {
 public:
  Gatherer(const Progress& progress, const Transfers::Running& running) : progress_(progress), running_(running) {}

  bool begin(int status, std::optional<std::uint64_t> length) override {
    refused_ = !platform::is_success(status);
    // Zero stands for an unannounced length, and progress then reports [done, 0].
    total_ = length.value_or(0);
    // The announced length is only a hint, so it is capped before memory is set aside for it.
    if (!refused_) bytes_.reserve(std::min(total_, largest_download));
    return !refused_;
  }

  bool piece(std::span<const std::uint8_t> piece) override {
    // Checked before the piece is kept: a body of exactly 83,886,080 bytes passes, one byte more
    // ends it.
    if (bytes_.size() + piece.size() > largest_download) {
      too_large_ = true;
      return false;
    }
    bytes_.insert(bytes_.end(), piece.begin(), piece.end());
    report_progress(progress_, bytes_.size(), total_);
    return true;
  }

  bool go_on() override { return !running_.stopped(); }

  bool refused() const { return refused_; }
  bool too_large() const { return too_large_; }
  Bytes take() { return std::move(bytes_); }

 private:
  const Progress& progress_;
  const Transfers::Running& running_;
  Bytes bytes_;
  std::uint64_t total_ = 0;
  bool refused_ = false;
  bool too_large_ = false;
};

}  // namespace

ScriptureLibrary scripture_library() {
  return {std::string(settings::scripture_library_name), std::string(settings::scripture_library_address)};
}

Bytes download_bible(platform::HttpsClient& client, const ScriptureLibrary& library, std::string_view id,
                     const Progress& progress, Transfers& transfers) {
  // The id becomes part of the URL path, so "/", "." and "%" are refused before any request is
  // made.
  if (id.empty() || !std::all_of(id.begin(), id.end(), is_id_character)) throw CommandError(not_listed);
  const Transfers::Running running(transfers, std::string(id));
  Gatherer gatherer(progress, running);
  const auto outcome = client.get(library.address + "/Scriptures/" + std::string(id) + "_usfm.zip", gatherer);
  // The particular reasons are tested before the outcome, so that a stopped or refused download is
  // not reported as a lost connection.
  if (running.stopped()) throw CommandError(std::string(download_stopped));
  if (gatherer.too_large()) throw CommandError(too_large);
  if (gatherer.refused()) throw CommandError(library.name + " does not have this Bible right now. Try again later.");
  if (outcome != platform::HttpsOutcome::finished) throw CommandError(no_connection);
  return gatherer.take();
}

}  // namespace velmora
