// The reader as the real-window tests run it: Bibles come from the address in
// READER_TEST_LIBRARY, updates from the manifest at READER_TEST_UPDATES, signed by the key
// in READER_TEST_UPDATE_KEY and handed to the command in READER_TEST_INSTALLER, and only the
// certificates in READER_TEST_CERTIFICATES are trusted; each reader-file write first waits
// READER_TEST_WRITE_DELAY_MS, so that the page's writes queue up, and gives up on a folder
// lock another reader holds after READER_TEST_LOCK_WAIT_MS. The reader people install is
// built without this file and never reads any of them.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "commands.h"
#include "page_files.h"
#include "startup.h"

namespace {

std::optional<std::chrono::milliseconds> milliseconds_in(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value) return std::nullopt;
  return std::chrono::milliseconds(std::stoi(value));
}

velmora::CommandChanges test_changes() {
  const auto delay = milliseconds_in("READER_TEST_WRITE_DELAY_MS");
  const auto lock_wait = milliseconds_in("READER_TEST_LOCK_WAIT_MS");
  if (!delay && !lock_wait) return {};
  return [delay, lock_wait](velmora::Dispatcher& dispatcher, velmora::Reader& reader) {
    if (lock_wait) reader.lock_wait = *lock_wait;
    if (!delay) return;
    dispatcher.add("write_file", velmora::Runs::as_task,
                   [wait = *delay, &reader](const velmora::Call& call) -> velmora::Result {
                     std::this_thread::sleep_for(wait);
                     return velmora::write_file_command(reader, call);
                   });
  };
}

}  // namespace

int main(int argc, char** argv) {
  velmora::DownloadSettings downloads;
  velmora::UpdateSettings updates = velmora::configured_updates();
  if (const char* address = std::getenv("READER_TEST_LIBRARY")) downloads.library.address = address;
  if (const char* certificates = std::getenv("READER_TEST_CERTIFICATES")) {
    downloads.https.trusted_certificates = certificates;
    updates.https.trusted_certificates = certificates;
  }
  if (const char* endpoint = std::getenv("READER_TEST_UPDATES")) updates.endpoint = endpoint;
  if (const char* key = std::getenv("READER_TEST_UPDATE_KEY")) updates.public_key = key;
  if (const char* installer = std::getenv("READER_TEST_INSTALLER")) {
    updates.installer.clear();
    std::istringstream words(installer);
    for (std::string word; words >> word;) updates.installer.push_back(word);
  }
  return velmora::run_reader({velmora::embedded_page_files, velmora::embedded_page_file_count}, argc, argv,
                             std::move(downloads), std::move(updates), test_changes());
}
