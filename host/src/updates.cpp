/*
 * Fetches a manifest over HTTPS, decides whether it offers a version other than the running one,
 * and downloads, verifies and installs the package it names. check_update leaves the offer in the
 * reader's `update`, and install_update works from that stored offer, so a check must have found
 * something before an install can start. The two receivers take the response piece by piece and
 * end a transfer by answering false; the functions that own them then turn the outcome, the status
 * and the receiver's own state into one message for the page.
 */
#include "updates.h"

#include <charconv>
#include <fstream>
#include <optional>

#include "minisign.h"
#include "platform/installer.h"
#include "settings.h"
#include "update_settings.h"

namespace velmora {
namespace {

// A manifest is a few lines; anything much larger is not one.
constexpr std::size_t largest_manifest = 1 << 20;
// This platform's entries in a manifest's "platforms", in the order they are tried.
constexpr std::string_view targets[] = {"linux-x86_64-deb", "linux-x86_64"};

const std::string check_first = "Check for updates first.";
const std::string no_server = "The update server could not be reached.";
const std::string unreadable = "The update information could not be read.";
const std::string not_a_version = "The update information does not name a version.";
const std::string no_target = "There is no update for this computer.";
const std::string no_download = "The update could not be downloaded.";
const std::string not_saved = "The update could not be saved.";
const std::string larger_than_announced = "The update download was larger than announced, so it was not installed.";
const std::string larger_than_allowed = "The update download was larger than 200 MB, so it was not installed.";
const std::string stopped = "The update download was stopped.";
// The page tells this apart from a failed download by these first words.
const std::string not_verified = "The update could not be verified, so it was not installed.";

// Compared for equality only, over all five fields, so "1.2.0+1" and "1.2.0+2" are different
// versions. There is no ordering here.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
  bool operator==(const Version&) const = default;
};

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number without leading zeros that fits.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow is reported through `error`: 18446744073709551616, one past the largest 64-bit value,
  // gives nothing rather than a wrapped number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated non-empty identifiers; numeric ones of a pre-release have no leading zeros.
bool are_identifiers(std::string_view text, bool pre_release) {
  for (std::size_t start = 0;;) {
    // With no further dot, the end of the text closes the last part. "rc.1" gives "rc", then "1"
    // and true; "rc." leaves an empty part after the dot and is refused.
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const auto part = text.substr(start, dot - start);
    if (part.empty() || part.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
                            std::string_view::npos)
      return false;
    // "rc.01" is refused in a pre-release but "01" is fine in a build. A numeric pre-release part
    // too large for 64 bits is refused as well.
    if (pre_release && is_digits(part) && !number(part)) return false;
    if (dot == text.size()) return true;
    start = dot + 1;
  }
}

// Takes the text apart from the right: the build after the first "+", then the pre-release after
// the first "-" of what is left. The build has to go first because it may itself contain "-":
// "1.2.3-rc.1+a-b" gives build "a-b", pre-release "rc.1" and core "1.2.3".
Version version_of(std::string_view text) {
  Version version;
  const std::size_t plus = std::min(text.find('+'), text.size());
  if (plus < text.size()) {
    version.build = std::string(text.substr(plus + 1));
    if (!are_identifiers(version.build, false)) throw CommandError(not_a_version);
  }
  const auto before_build = text.substr(0, plus);
  const std::size_t dash = std::min(before_build.find('-'), before_build.size());
  if (dash < before_build.size()) {
    version.pre_release = std::string(before_build.substr(dash + 1));
    if (!are_identifiers(version.pre_release, true)) throw CommandError(not_a_version);
  }
  auto core = before_build.substr(0, dash);
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? core.find('.') : core.size();
    const auto part = number(core.substr(0, dot));
    if (dot == std::string_view::npos || !part) throw CommandError(not_a_version);
    *parts[i] = *part;
    // After the patch, `dot` is already the size of `core`, and removing one more than that would
    // be undefined.
    core.remove_prefix(std::min(dot + 1, core.size()));
  }
  return version;
}

// Gathers a small body and its status.
class ManifestReader final : public platform::HttpsReceiver {
 public:
  // Error statuses are let through too, so that offered_update can name the status in its message.
  bool begin(int status, std::optional<std::uint64_t>) override {
    status_ = status;
    return true;
  }
  bool piece(std::span<const std::uint8_t> bytes) override {
    body_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Checked after appending, so the body can pass the limit by at most one piece before the
    // transfer is ended.
    return body_.size() <= largest_manifest;
  }
  int status() const { return status_; }
  const std::string& body() const { return body_; }

 private:
  int status_ = 0;
  std::string body_;
};

// Writes the body to the update file, reporting [done, total] after each piece, and stops
// as soon as it would pass `largest`.
class Saver final : public platform::HttpsReceiver {
 public:
  // Keeps references to `progress` and `running`, so both must outlive it. A file that could not
  // be opened shows at the first piece, when the write fails.
  Saver(const std::filesystem::path& file, const Progress& progress, std::uint64_t largest,
        const Transfers::Running& running)
      : file_(file, std::ios::binary | std::ios::trunc), progress_(progress), largest_(largest), running_(running) {}

  bool begin(int status, std::optional<std::uint64_t> length) override {
    status_ = status;
    // A response without a length reports a total of 0 and passes the size check here; piece()
    // still holds it to the limit.
    total_ = length.value_or(0);
    too_large_ = platform::is_success(status) && total_ > largest_;  // a refusal's page is no package
    return platform::is_success(status) && !too_large_;
  }
  bool piece(std::span<const std::uint8_t> bytes) override {
    // Checked before writing, so nothing past the limit reaches the file. With a limit of 1000 and
    // 900 done, a piece of 100 is written and one of 101 ends the transfer.
    if (done_ + bytes.size() > largest_) {
      too_large_ = true;
      return false;
    }
    file_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file_) return false;
    done_ += bytes.size();
    report_progress(progress_, done_, total_);
    return true;
  }
  // Answers false when the last bytes could not be written.
  bool close() {
    // Closing flushes what the stream still buffers, so a full disk may show only here. An earlier
    // failed write leaves the stream failed, so close() answers false for that too.
    file_.close();
    return !file_.fail();
  }
  bool go_on() override { return !running_.stopped(); }
  int status() const { return status_; }
  bool refused() const { return !platform::is_success(status_); }
  bool too_large() const { return too_large_; }

 private:
  std::ofstream file_;
  const Progress& progress_;
  const std::uint64_t largest_;
  const Transfers::Running& running_;
  bool too_large_ = false;
  int status_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

// Null both for a missing field and for one that is not text. The pointer leads into `object`,
// which must outlive it.
const Json* text_field(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? &*found : nullptr;
}

// The installer the manifest names for this platform, with the size it announces if any:
// an update without its version and notes yet.
PendingUpdate installer_in(const Json& manifest) {
  const Json* entry = nullptr;
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object()) throw CommandError(unreadable);
    for (const auto target : targets)
      if (const auto found = platforms->find(std::string(target)); found != platforms->end()) {
        // The first target present is final: if its entry lacks a field, the manifest is
        // unreadable and the next target is not tried.
        entry = &*found;
        break;
      }
  }
  // Without an entry for this platform, the manifest itself may carry "url" and "signature" at its
  // top level; if it does not, the message is that there is no update for this computer.
  if (!entry) entry = &manifest;
  if (!entry->is_object()) throw CommandError(unreadable);
  const Json* url = text_field(*entry, "url");
  const Json* signature = text_field(*entry, "signature");
  if (!url || !signature) throw CommandError(entry == &manifest ? no_target : unreadable);
  PendingUpdate installer;
  installer.url = url->get<std::string>();
  installer.signature = signature->get<std::string>();
  if (const auto size = entry->find("size"); size != entry->end()) {
    if (!size->is_number_unsigned()) throw CommandError(unreadable);
    // The announced size can lower the limit but never raise it above `largest_update`.
    installer.largest = std::min(size->get<std::uint64_t>(), largest_update);
  }
  return installer;
}

// The update the manifest offers, or nothing when it names the running version.
std::optional<PendingUpdate> offered_update(platform::HttpsClient& client, const UpdateSettings& settings) {
  ManifestReader answer;
  const auto outcome = client.get(settings.endpoint, answer);
  if (outcome == platform::HttpsOutcome::failed) throw CommandError(no_server);
  // Looked at before the outcome, so an error page that was cut short is still reported by its
  // status.
  if (!platform::is_success(answer.status()))
    throw CommandError("Update check failed with status: " + std::to_string(answer.status()));
  if (outcome != platform::HttpsOutcome::finished) throw CommandError(unreadable);
  // Text that does not parse gives a discarded value instead of an exception, and the object check
  // below refuses it.
  const Json manifest = Json::parse(answer.body(), nullptr, false);
  if (!manifest.is_object()) throw CommandError(unreadable);
  const Json* version = text_field(manifest, "version");
  if (!version) throw CommandError(not_a_version);
  const Json* notes = manifest.contains("notes") ? text_field(manifest, "notes") : nullptr;
  if (manifest.contains("notes") && !notes) throw CommandError(unreadable);
  // Read before the versions are compared, so a manifest naming the running version must still
  // describe an installer or the check fails.
  PendingUpdate update = installer_in(manifest);
  if (!is_update(settings.running_version, version->get<std::string>())) return std::nullopt;
  update.version = version->get<std::string>();
  update.notes = notes ? notes->get<std::string>() : "";
  return update;
}

void download_and_verify(const PendingUpdate& update, const std::filesystem::path& file,
                         platform::HttpsClient& client, const UpdateSettings& settings, const Progress& progress,
                         Transfers& transfers) {
  const Transfers::Running running(transfers, "update");
  Saver saver(file, progress, update.largest, running);
  const auto outcome = client.get(update.url, saver, "application/octet-stream");
  // Comes first because a stopped transfer also ends unfinished and would otherwise be reported as
  // a failed download.
  if (running.stopped()) throw CommandError(stopped);
  if (saver.too_large())
    throw CommandError(update.largest < largest_update ? larger_than_announced : larger_than_allowed);
  // Status 0 means no response ever began; that case falls through to the outcome below.
  if (saver.status() != 0 && saver.refused())
    throw CommandError("Download request failed with status: " + std::to_string(saver.status()));
  // Closed before verifying, so that the signature is checked against the complete file. The
  // result also tells a failed disk write from a failed network, since both leave the transfer
  // unfinished.
  const bool saved = saver.close();
  if (outcome != platform::HttpsOutcome::finished) throw CommandError(saved ? no_download : not_saved);
  if (!saved) throw CommandError(not_saved);
  try {
    minisign::verify_file(file, update.signature, minisign::read_public_key(settings.public_key));
  } catch (const minisign::Refused& refusal) {
    throw CommandError(not_verified + " " + refusal.what());
  } catch (const std::system_error& error) {
    throw CommandError(error.what());
  }
}

}  // namespace

UpdateSettings configured_updates() {
  UpdateSettings updates{std::string(settings::update_endpoint), std::string(settings::update_public_key), {},
                         std::string(settings::version)};
  updates.installer.assign(settings::update_installer.begin(), settings::update_installer.end());
  return updates;
}

// Any difference counts, a lower number included: running 1.4.0 and offered 1.3.9 is an update.
// Text that is not a version throws instead of answering false.
bool is_update(std::string_view running, std::string_view offered) {
  return version_of(running) != version_of(offered);
}

Json check_update(Reader& reader, platform::HttpsClient& client, const UpdateSettings& settings) {
  auto found = offered_update(client, settings);
  const Json answer = found ? Json{{"version", found->version}, {"notes", found->notes}} : Json(nullptr);
  // Replaces the stored offer even with nothing, so an earlier one is forgotten once the manifest
  // names the running version. A check that throws does not get here and leaves the earlier offer
  // in place. The answer is built first because this moves the strings out of `found`.
  reader.update.with([&](std::optional<PendingUpdate>& pending) { pending = std::move(found); });
  return answer;
}

void install_update(Reader& reader, platform::HttpsClient& client, const UpdateSettings& settings,
                    const Progress& progress, const Install& install) {
  // Works on a copy, so a check made during the download cannot change the address or signature in
  // use. The offer stays stored, and a failed install can be tried again without a new check.
  const auto update = reader.update.with([](const std::optional<PendingUpdate>& pending) { return pending; });
  if (!update) throw CommandError(check_first);
  std::filesystem::path file;
  try {
    file = platform::new_update_file(settings.download_folder);
  } catch (const std::system_error&) {
    throw CommandError(not_saved);
  }
  try {
    download_and_verify(*update, file, client, settings, progress, reader.transfers);
    // Reached only once the signature was accepted, since download_and_verify throws otherwise.
    install(file);
  } catch (...) {
    // Nothing that failed is left for anyone to install.
    std::error_code ignored;
    // The form that takes an error code does not throw, so a failed removal cannot hide the error
    // being passed on.
    std::filesystem::remove(file, ignored);
    throw;
  }
}

void run_installer(const UpdateSettings& settings, const std::filesystem::path& file) {
  try {
    platform::start_installer(settings.installer, file);
  } catch (const std::system_error& error) {
    throw CommandError(error.what());
  }
  // A failed start has thrown by now, so the reader ends only when the installer was started.
  platform::end_reader_now();
}

}  // namespace velmora
