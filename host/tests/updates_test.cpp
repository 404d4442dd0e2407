/*
 * Drives the update check, the package download and the start of the installer from outside, with
 * a local HTTPS server for the answers and the minisign program for real signatures. In the
 * fixture, a manifest is served, check() leaves a pending update in the reader, and install()
 * downloads that update and hands it to a callback instead of an installer. The server and the key
 * pairs are shared by the tests of a run, while the reader, settings and folders are new for each.
 * Requests are read back one at a time in the order they came, so a test has to take each one
 * before it expects the next.
 */
#include "updates.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "library_server.h"
#include "minisign.h"
#include "platform/installer.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// What install() answers while no update is pending, both before the first check and after a check
// that found the running version.
const std::string check_first = "Check for updates first.";

std::string base64(const std::string& bytes) {
  // The macro counts the closing NUL: 3 bytes need 4 characters, so the buffer gets 5 and the last
  // is dropped below.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the closing NUL
  return text;
}

std::string unbase64(const std::string& text) {
  // Base64 text is longer than the bytes it stands for, so its own length is room enough: 8
  // characters give at most 6 bytes. The real count arrives in `size` and trims the rest.
  std::string bytes(text.size(), '\0');
  std::size_t size = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                    &size, nullptr, sodium_base64_VARIANT_ORIGINAL);
  bytes.resize(size);
  return bytes;
}

// Two minisign key pairs made for this run: "ours", which the reader trusts, and "other".
class Keys {
 public:
  // The pairs are made on the first call and kept until the process ends, so a signature made in
  // one test fits the key that another test's settings trust.
  static Keys& get() {
    static Keys keys;
    return keys;
  }
  // The reader's setting: the Base64 text of the whole public-key file.
  std::string ours() const { return base64(read_file(folder_ / "ours.pub")); }

  // The Base64 text of the signature file that `key` makes for `file`.
  std::string sign(const fs::path& file, const char* key, bool legacy = false) const {
    // Each call writes to this same path, so the text is read back before the next call replaces
    // it.
    const fs::path signature = folder_ / "signature";
    // With -l the file's own bytes are signed, without it their hash; the reader has to accept
    // both. The trusted comment given by -t is signed too, which the case with a changed comment
    // relies on.
    run("minisign -S -q " + std::string(legacy ? "-l " : "") + "-s '" + (folder_ / key).string() + ".key' -m '" +
        file.string() + "' -x '" + signature.string() + "' -t 'version 1.3.0'");
    return base64(read_file(signature));
  }

 private:
  // The process id keeps two runs at the same time from writing over each other's keys.
  Keys() : folder_(fs::temp_directory_path() / ("reader-keys-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    // -W makes a secret key without a password, so neither this command nor a later signing stops
    // to ask for one.
    for (const char* key : {"ours", "other"})
      run("minisign -G -W -q -p '" + (folder_ / key).string() + ".pub' -s '" + (folder_ / key).string() + ".key'");
  }
  // Runs at the end of the process and takes the secret keys away with the folder.
  ~Keys() { fs::remove_all(folder_); }

  // Only standard output is dropped, so minisign's own error text still shows. When this throws
  // inside the constructor, the static in get() stays unmade and the next call tries again.
  static void run(const std::string& command) {
    if (std::system((command + " > /dev/null").c_str()) != 0) throw std::runtime_error("failed: " + command);
  }

  fs::path folder_;
};

// A signature file's four lines, changed by `change`, in Base64 again.
std::string altered(const std::string& signature, const std::function<void(std::vector<std::string>&)>& change) {
  // `change` sees the lines without their line breaks, counted from 0: the untrusted comment, the
  // signature, the trusted comment, and the signature over those last two. Each gets its line
  // break back afterwards, so lines left alone come out as they were.
  std::vector<std::string> lines;
  std::istringstream text(unbase64(signature));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  change(lines);
  std::string joined;
  for (const auto& line : lines) joined += line + "\n";
  return base64(joined);
}

// The same bytes on every call, so a test can compare a download with a fresh copy. The values run
// 0, 7, 14 up to 252 at index 36, then 6 at index 37, and repeat only after 253 bytes, so a lost
// or misplaced block is likely to show, which it would not in a run of equal bytes.
std::string package_bytes() {
  std::string bytes(300'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
  return bytes;
}

struct Entry {
  std::string url;
  std::string signature;
};

class Updates : public testing::Test {
 protected:
  // The members below are already set up when this body runs, so it can use the server and the
  // folder. Version 1.2.0 is what the manifests are measured against: one that offers 1.2.0 means
  // no update.
  Updates() {
    settings.endpoint = server.address() + "/updates/latest.json";
    settings.public_key = Keys::get().ours();
    settings.running_version = "1.2.0";
    settings.download_folder = temp / "downloads";
    // The tests ask whether this folder is empty, and fs::is_empty throws when the folder does not
    // exist.
    fs::create_directories(settings.download_folder);
  }

  // Serves `bytes` at /updates/`name`; answers its address.
  std::string serve(const std::string& name, const std::string& bytes) {
    // Serving a name again replaces its contents, which is how the cases of one test take turns at
    // latest.json and package.deb.
    write_file(server.updates() / name, bytes);
    return server.address() + "/updates/" + name;
  }
  void serve_manifest(const std::string& text) { serve("latest.json", text); }

  // The check's answer as JSON text, or its failure.
  std::string check(platform::HttpsClient* through = nullptr) {
    // Success and failure both come back as text, so one comparison covers either; "null" means
    // that no update is offered. Any exception other than CommandError passes through and fails
    // the test.
    try {
      return check_update(reader, through ? *through : *client, settings).dump();
    } catch (const CommandError& error) {
      return error.what();
    }
  }
  // What install_update handed on (the file's bytes), or its failure.
  struct Installed {
    // Has a value only if the installer callback ran, which tells a refused package from an empty
    // one.
    std::optional<std::string> bytes;
    std::string failure;
    // Pairs of bytes received so far and the total, which is 0 when the server declares no length.
    // They are kept when the install fails later.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  };
  Installed install() {
    Installed installed;
    // The second callback stands where the real installer would be started. It reads the file at
    // once, so the tests compare what an installer would find at that moment.
    try {
      install_update(
          reader, *client, settings,
          [&](const Json& message) { installed.progress.emplace_back(message[0], message[1]); },
          [&](const fs::path& file) { installed.bytes = read_file(file); });
    } catch (const CommandError& error) {
      installed.failure = error.what();
    }
    return installed;
  }
  // Hands out a copy, so the caller can look at it after the access through with() has ended.
  std::optional<PendingUpdate> pending() {
    return reader.update.with([](const std::optional<PendingUpdate>& update) { return update; });
  }
  // Takes the next request off the server's record and wants it answered to the end; a transfer
  // that the client broke off is recorded as "cut" instead.
  void expect_served(const std::string& name) { EXPECT_EQ(server.next_request(), "/updates/" + name + " complete"); }

  TempFolder temp;
  // Has to stay above `client`, whose initializer asks the server for the certificate to trust;
  // members are set up in the order they are declared.
  Library& server = Library::get();
  UpdateSettings settings;
  std::shared_ptr<platform::HttpsClient> client = platform::make_https_client(server.trusting("authority"));
  Reader reader{{}};
};

}  // namespace

TEST(UpdateVersions, AnyDifferenceCountsAndOnlySemanticVersionsAreRead) {
  struct Case {
    const char* running;
    const char* offered;
    std::optional<bool> update;  // nothing: one of them is not a version
  };
  // The largest accepted number is 18446744073709551615, the last that fits in 64 unsigned bits;
  // one more is refused. Leading zeros are allowed after a plus, as in +001, but not in a version
  // number (01.2.0) or a numeric pre-release part (-01).
  const std::vector<Case> cases = {
      {"1.2.0", "1.2.0", false},
      {"1.2.0", "1.1.9", true},  // an older release is offered too
      {"1.2.0", "1.2.1", true},
      {"1.2.0", "2.0.0", true},
      {"1.2.0", "1.2.0+b1", true},
      {"1.2.0+b1", "1.2.0+b1", false},
      {"1.2.0+b1", "1.2.0+b2", true},
      {"1.2.0", "1.2.0-rc.1", true},
      {"1.2.0-rc.1", "1.2.0-rc.1+001", true},
      {"0.2.1", "18446744073709551615.0.0", true},
      {"1.2.0", "1.2", {}},
      {"1.2.0", "1.2.0.0", {}},
      {"1.2.0", "", {}},
      {"1.2.0", "v1.2.0", {}},
      {"1.2.0", "01.2.0", {}},
      {"1.2.0", "1.2.x", {}},
      {"1.2.0", "1..2", {}},
      {"1.2.0", "1.2.0-", {}},
      {"1.2.0", "1.2.0+", {}},
      {"1.2.0", "1.2.0-rc..1", {}},
      {"1.2.0", "1.2.0-01", {}},
      {"1.2.0", "1.2.0-rc_1", {}},
      {"1.2.0", "1.2.0 ", {}},
      {"1.2.0", "18446744073709551616.0.0", {}},
      {"1.2", "1.2.0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.running) + " / " + c.offered);
    // Stays without a value if is_update throws, which is what the cases with {} expect. An answer
    // where a throw is due, or a throw where an answer is due, therefore fails the same
    // comparison.
    std::optional<bool> update;
    try {
      update = is_update(c.running, c.offered);
    } catch (const CommandError& error) {
      EXPECT_EQ(std::string(error.what()), "The update information does not name a version.");
    }
    EXPECT_EQ(update, c.update);
  }
}

// Every case starts with an update found by an earlier check; a failed check keeps it.
TEST_F(Updates, ACheckAnswersWhatTheManifestOffersForThisComputer) {
  // Its address appears in no manifest below, so the address found afterwards tells what the check
  // did: this one means kept, another means replaced, none means cleared.
  const PendingUpdate earlier{"9.0.0", "Earlier.", "https://127.0.0.1/earlier.deb", "s"};
  const Json deb = {{"url", "https://127.0.0.1/a.deb"}, {"signature", "deb"}};
  const Json plain = {{"url", "https://127.0.0.1/a"}, {"signature", "plain"}};
  const Json windows = {{"url", "https://127.0.0.1/a.exe"}, {"signature", "exe"}};
  const std::string unreadable = "The update information could not be read.";
  struct Case {
    const char* what;
    std::string manifest;
    std::string answer;
    std::optional<std::string> url;  // of the pending update afterwards; nothing: none
    std::string address = {};        // of the manifest, when not the test server's
    bool trusted = true;
  };
  // The first three cases fix the order of the search: linux-x86_64-deb, then linux-x86_64, then
  // the address at the top level. In the third, only a Windows entry is listed, so the top-level
  // address ending in /b is taken. The oversized manifest is 2,097,152 spaces and then {}, which
  // is valid JSON without a version; the answer "could not be read" rather than "does not name a
  // version" shows that its size stopped it.
  const std::vector<Case> cases = {
      {"the package entry first",
       Json{{"version", "1.3.0"}, {"notes", "Faster search."}, {"pub_date", "2025-01-02T03:04:05Z"},
            {"platforms", {{"windows-x86_64-nsis", windows}, {"linux-x86_64", plain}, {"linux-x86_64-deb", deb}}}}
           .dump(),
       R"({"version":"1.3.0","notes":"Faster search."})", "https://127.0.0.1/a.deb"},
      {"then the plain one, and no notes",
       Json{{"version", "1.3.0"}, {"platforms", {{"linux-x86_64", plain}}}}.dump(),
       R"({"version":"1.3.0","notes":""})", "https://127.0.0.1/a"},
      {"then the one for every target, here an older version",
       Json{{"version", "1.1.9"}, {"platforms", {{"windows-x86_64", windows}}}, {"url", "https://127.0.0.1/b"},
            {"signature", "b"}}
           .dump(),
       R"({"version":"1.1.9","notes":""})", "https://127.0.0.1/b"},
      {"the running version", Json{{"version", "1.2.0"}, {"url", "https://127.0.0.1/b"}, {"signature", "b"}}.dump(),
       "null", std::nullopt},
      {"no entry for this target", Json{{"version", "1.3.0"}, {"platforms", {{"windows-x86_64", windows}}}}.dump(),
       "There is no update for this computer.", earlier.url},
      {"an entry without its signature",
       Json{{"version", "1.3.0"}, {"platforms", {{"linux-x86_64", {{"url", "https://127.0.0.1/a"}}}}}}.dump(),
       unreadable, earlier.url},
      {"notes that are not text", Json{{"version", "1.3.0"}, {"notes", 3}, {"url", "u"}, {"signature", "s"}}.dump(),
       unreadable, earlier.url},
      {"not JSON", "<html>Not here</html>", unreadable, earlier.url},
      {"a list", "[]", unreadable, earlier.url},
      {"no version", Json{{"url", "u"}, {"signature", "s"}}.dump(), "The update information does not name a version.",
       earlier.url},
      {"a version that is none", Json{{"version", "1.3"}, {"url", "u"}, {"signature", "s"}}.dump(),
       "The update information does not name a version.", earlier.url},
      {"too large to be a manifest", std::string(2 << 20, ' ') + "{}", unreadable, earlier.url},
      {"no manifest there", "", "Update check failed with status: 404", earlier.url,
       server.address() + "/updates/missing.json"},
      {"no server", "", "The update server could not be reached.", earlier.url,
       "https://127.0.0.1:" + std::to_string(closed_port()) + "/updates/latest.json"},
      {"an untrusted certificate", "", "The update server could not be reached.", earlier.url, {}, false},
  };
  // Trusts a certificate that did not sign the server's, so the connection fails before a request
  // is sent.
  const auto stranger = platform::make_https_client({.trusted_certificates = server.certificate("stranger")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back for each case, since a successful check before it replaces or clears the pending
    // update.
    reader.update.with([&](std::optional<PendingUpdate>& update) { update = earlier; });
    serve_manifest(c.manifest);
    settings.endpoint = c.address.empty() ? server.address() + "/updates/latest.json" : c.address;
    EXPECT_EQ(check(c.trusted ? nullptr : stranger.get()), c.answer);
    const auto update = pending();
    EXPECT_EQ(update ? std::optional(update->url) : std::nullopt, c.url);
    // A manifest that is too large may be broken off by the client, so "cut" is accepted here as
    // well. The closed port and the untrusted certificate match neither branch, because no request
    // of theirs reaches the server.
    if (c.address.empty() && c.trusted) {
      const std::string seen = server.next_request();
      EXPECT_TRUE(seen == "/updates/latest.json complete" || seen.starts_with("/updates/latest.json cut")) << seen;
    } else if (c.address.find(server.address()) == 0) {
      expect_served("missing.json");
    }
  }
  settings.endpoint = server.address() + "/updates/latest.json";
  serve_manifest(Json{{"version", "1.2.0"}, {"url", "u"}, {"signature", "s"}}.dump());
  EXPECT_EQ(check(), "null");
  expect_served("latest.json");  // no request above went unaccounted for
}

TEST_F(Updates, OnlyAVerifiedPackageReachesTheInstaller) {
  auto& keys = Keys::get();
  const std::string package = package_bytes();
  std::string damaged = package;
  // One flipped bit leaves the length at 300,000, so the download itself completes and only the
  // signature can tell the difference.
  damaged[1000] ^= 1;
  const fs::path signed_file = write_file(temp / "package.deb", package);
  const std::string good = keys.sign(signed_file, "ours");
  // The page shows its own sentence for every refusal, found by these first words.
  const std::string refused = "The update could not be verified, so it was not installed. ";
  const std::string refused_id = refused + "The update was signed with another key.";
  const std::string changed = refused + "The update does not match its signature.";
  struct Case {
    const char* what;
    std::string name;  // served at /updates/
    std::string bytes;
    std::string signature;
    std::string failure;  // empty: installed
    // What each progress message has to name as the total: the declared length, or 0 without one.
    std::uint64_t total = 300'000;
  };
  const std::vector<Case> cases = {
      {"a genuine package", "package.deb", package, good, ""},
      {"a genuine legacy signature", "package.deb", package, keys.sign(signed_file, "ours", true), ""},
      {"no declared length", "unsized.deb", package, good, "", 0},
      {"signed by another key", "package.deb", package, keys.sign(signed_file, "other"), refused_id},
      {"a damaged package", "damaged.deb", damaged, good, changed},
      {"a signature naming another key id", "package.deb", package,
       altered(good,
               [](auto& lines) {
                 // The decoded line holds 2 bytes for the algorithm, 8 for the key id and then the
                 // signature, so index 2 is the first byte of the id. The reader has to compare
                 // ids before it blames the package.
                 std::string line = unbase64(lines[1]);
                 line[2] ^= 1;
                 lines[1] = base64(line);
               }),
       refused_id},
      {"a changed trusted comment", "package.deb", package,
       altered(good, [](auto& lines) { lines[2] = "trusted comment: version 9.9.9"; }),
       refused + "The update's signature has a changed trusted comment."},
      {"no signature at all", "package.deb", package, base64("not a signature\n"),
       refused + "The update's signature is not a minisign signature."},
      {"no package there", "missing.deb", "", good, "Download request failed with status: 404", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without bytes writes nothing to the server, so its address answers 404.
    const std::string address = c.bytes.empty() ? server.address() + "/updates/" + c.name : serve(c.name, c.bytes);
    serve_manifest(Json{{"version", "1.3.0"}, {"platforms", {{"linux-x86_64-deb", {{"url", address}, {"signature", c.signature}}}}}}.dump());
    // The check is expected to offer the update even with a bad signature, since refusing is the
    // install's part. The test stops here if it does not, because install() would have no fitting
    // update to take.
    ASSERT_EQ(check(), R"({"version":"1.3.0","notes":""})");
    expect_served("latest.json");
    const auto installed = install();
    expect_served(c.name);
    EXPECT_EQ(installed.failure, c.failure);
    EXPECT_EQ(installed.bytes.has_value(), c.failure.empty());
    // Compared inside EXPECT_TRUE so that a failure does not print 300,000 bytes twice.
    if (installed.bytes) EXPECT_TRUE(*installed.bytes == package);
    if (c.bytes.empty()) EXPECT_TRUE(installed.progress.empty());
    // Progress has to rise with each message and end at the full size. This holds for refused
    // packages too: the damaged one still reaches 300,000, as the signature is judged once the
    // whole file is in.
    std::uint64_t before = 0;
    for (const auto& [done, total] : installed.progress) {
      EXPECT_GT(done, before);
      EXPECT_EQ(total, c.total);
      before = done;
    }
    if (!c.bytes.empty()) EXPECT_EQ(before, c.bytes.size());
    if (!c.failure.empty()) EXPECT_TRUE(fs::is_empty(settings.download_folder)) << "a refused package was kept";
    // An accepted package may still lie here, and would make the next case's check for an empty
    // folder fail.
    fs::remove_all(settings.download_folder);
    fs::create_directories(settings.download_folder);
  }
}

// A package larger than its manifest announces (or than 200 MB) is refused while it comes in,
// whether its length is declared or only found by reading: it can never fill the disk.
TEST_F(Updates, AnUpdateDownloadIsHeldToTheSizeTheManifestAnnounces) {
  const std::string package = package_bytes();
  const std::string signature = Keys::get().sign(write_file(temp / "package.deb", package), "ours");
  struct Case {
    const char* name;
    // Null leaves the size out of the manifest. It is Json rather than a number so that a case can
    // also give text, which the check has to refuse.
    Json size;
    std::string failure;
  };
  // The package has 300,000 bytes, so 299,999 is one too few. 200 MB is 200 * 1024 * 1024 =
  // 209,715,200 bytes, and the sized answer declares one more. For the missing package the 404 has
  // to be reported, although its page may well be longer than the announced 1 byte.
  const std::vector<Case> cases = {
      {"package.deb", 300'000, ""},
      {"package.deb", 299'999, "The update download was larger than announced, so it was not installed."},
      {"unsized.deb", 299'999, "The update download was larger than announced, so it was not installed."},
      {"unsized.deb", nullptr, ""},  // no size announced: 200 MB
      {"sized-209715201", nullptr, "The update download was larger than 200 MB, so it was not installed."},
      {"package.deb", "300000", "The update information could not be read."},
      {"missing.deb", 1, "Download request failed with status: 404"},  // its page is no package
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " announced as " + c.size.dump());
    const bool missing = std::string_view(c.name) == "missing.deb";
    // The library's sized-N answer declares N bytes, more than 200 MB, without a package to keep.
    const bool declared = std::string_view(c.name).starts_with("sized-");
    const std::string path = declared ? "/Scriptures/" + std::string(c.name) + "_usfm.zip" : "/updates/" + std::string(c.name);
    Json entry{{"url", missing || declared ? server.address() + path : serve(c.name, package)}, {"signature", signature}};
    if (!c.size.is_null()) entry["size"] = c.size;
    serve_manifest(Json{{"version", "1.3.0"}, {"platforms", {{"linux-x86_64-deb", entry}}}}.dump());
    const std::string checked = check();
    expect_served("latest.json");
    // A size given as text already fails the check. There is then nothing new to install, and
    // install() would take the update still pending from the case before.
    if (checked != R"({"version":"1.3.0","notes":""})") {
      EXPECT_EQ(checked, c.failure);
      continue;
    }
    const auto installed = install();
    const std::string seen = server.next_request();
    // Only the path is compared, because a refused download may be broken off before its end.
    EXPECT_TRUE(seen.starts_with(path)) << seen;
    EXPECT_EQ(installed.failure, c.failure);
    EXPECT_EQ(installed.bytes.has_value(), c.failure.empty());
    // No message may report more bytes than were announced, even when the download is refused.
    // Without an announced size, the package's own 300,000 is the bound.
    for (const auto& [done, total] : installed.progress) EXPECT_LE(done, c.size.is_null() ? 300'000 : c.size.get<std::uint64_t>());
    if (!c.failure.empty()) EXPECT_TRUE(fs::is_empty(settings.download_folder)) << "a refused package was kept";
    fs::remove_all(settings.download_folder);
    fs::create_directories(settings.download_folder);
  }
}

TEST_F(Updates, AnInstallTakesTheUpdateOfTheLastSuccessfulCheck) {
  const std::string package = package_bytes();
  const std::string address = serve("package.deb", package);
  const std::string signature = Keys::get().sign(write_file(temp / "package.deb", package), "ours");
  // This has to fail without a download: a request made here would turn up in place of latest.json
  // below.
  EXPECT_EQ(install().failure, check_first);

  serve_manifest(Json{{"version", "1.2.0"}, {"url", address}, {"signature", signature}}.dump());
  EXPECT_EQ(check(), "null");
  expect_served("latest.json");
  EXPECT_EQ(install().failure, check_first);

  serve_manifest(Json{{"version", "1.2.1"}, {"url", address}, {"signature", signature}}.dump());
  EXPECT_EQ(check(), R"({"version":"1.2.1","notes":""})");
  expect_served("latest.json");
  // The failed check must leave 1.2.1 pending, and the install that follows has to fetch that
  // package.
  serve_manifest("not a manifest");
  EXPECT_EQ(check(), "The update information could not be read.");
  expect_served("latest.json");
  const auto installed = install();
  expect_served("package.deb");
  EXPECT_EQ(installed.failure, "");
  EXPECT_TRUE(installed.bytes == package);
}

TEST(UpdateKey, OnlyAWholeMinisignPublicKeyFileIsAKey) {
  const std::string key = Keys::get().ours();
  // Usually 152 characters, fewer when the key id begins with a zero byte (minisign drops
  // leading zeros from the id in the comment line).
  ASSERT_TRUE(unbase64(key).starts_with("untrusted comment: "));
  EXPECT_NO_THROW(minisign::read_public_key(key));
  // The setting is a whole file in Base64, and its second line is Base64 again, so the cases below
  // take the outer layer off, spoil the text inside and wrap it up again. Cutting 5 characters
  // removes the line break and the last 4 characters, 3 bytes of the key.
  const std::string file = unbase64(key);
  const std::string key_line = file.substr(file.find('\n') + 1);
  // A cut-off key is cut in its key line: minisign writes the key id without leading zeros, so
  // the Base64 text's last characters may be only padding around the final line break.
  for (const std::string& bad : {std::string(), base64(key_line), base64("untrusted comment: x\nRWQ=\n"),
                                 base64(file.substr(0, file.size() - 5) + "\n"), base64(file.substr(0, file.find('\n')) + "\n" + base64("Ex") + key_line.substr(4))}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(minisign::read_public_key(bad), minisign::Refused);
  }
}

TEST(UpdateInstaller, StartsTheCommandWithThePackageOrSaysWhyNot) {
  TempFolder temp;
  // Creates the file as well as naming it, so stat finds it before anything is written.
  const fs::path file = platform::new_update_file(temp.path);
  EXPECT_EQ(file.extension(), ".deb");
  struct stat facts {};
  ASSERT_EQ(stat(file.c_str(), &facts), 0);
  // The mask keeps the permission bits alone; 0600 lets the owner read and write and nobody else.
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  write_file(file, "package");

  const fs::path received = temp / "received";
  // After -c and its script, sh takes the next argument as $0, here `received`, so the package has
  // to arrive as $1, added behind the given command. The copy is renamed only when complete, so
  // the wait below cannot meet half a file.
  platform::start_installer({"sh", "-c", "cp \"$1\" \"$0.part\" && mv \"$0.part\" \"$0\"", received.string()}, file);
  // The command may still be running when start_installer returns, so this waits for its result,
  // at most 200 * 50 ms = 10 seconds.
  for (int tries = 0; tries < 200 && !fs::exists(received); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read_file(received), "package");

  // A program that cannot be started has to be reported to the caller as an exception, with the
  // system's reason after the colon.
  try {
    platform::start_installer({(temp / "no-such-installer").string()}, file);
    ADD_FAILURE() << "started";
  } catch (const std::system_error& error) {
    EXPECT_EQ(std::string(error.what()), "The installer could not be started: No such file or directory");
  }
}
