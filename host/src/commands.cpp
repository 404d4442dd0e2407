/*
 * Ties the command names the page may call to functions on the reader, choosing for each the
 * threads it runs on and the form of its answer. Handlers hold the reader and the services by
 * reference, so both must outlive the dispatcher's threads; the HTTPS clients are shared and the
 * download and update settings copied, so those handlers need nothing of the caller's settings
 * later.
 */
#include "commands.h"

#include <memory>

#include "file_commands.h"
#include "reader_folder.h"

namespace velmora {

// The other program's text goes back as bytes, as a read's does.
Result write_file_command(Reader& reader, const Call& call) {
  const Json answer = write_reader_file(reader, call.text("name"), call.text("text"));
  // On a null answer, which means written, `find` gives `end()`, so it passes through unchanged,
  // as {"busy": true} does.
  const auto outside = answer.find("outside");
  // {"outside": null} stays JSON too: the page can then tell a removed file from one emptied by
  // the other program, which arrives as zero bytes.
  if (outside == answer.end() || !outside->is_string()) return answer;
  const auto& theirs = outside->get_ref<const std::string&>();
  return Bytes(theirs.begin(), theirs.end());
}

void add_commands(Dispatcher& dispatcher, Reader& reader, platform::Services& services,
                  const DownloadSettings& downloads, const UpdateSettings& updates) {
  // Shared because a handler is kept in a `std::function`, which needs copyable captures; each
  // client lives as long as a handler that holds it.
  std::shared_ptr<platform::HttpsClient> library = platform::make_https_client(downloads.https);
  std::shared_ptr<platform::HttpsClient> update_server = platform::make_https_client(updates.https);
  // `offered` is worked out once, here: with an empty endpoint `start_reader` is told false for
  // the whole run.
  dispatcher.add("start", Runs::on_main_thread, [&reader, &services, offered = !updates.endpoint.empty()](const Call&) -> Result {
    return start_reader(reader, services, offered);
  });
  dispatcher.add("open_folder", Runs::on_main_thread, [&reader, &services](const Call&) -> Result {
    open_reader_folder(reader, services);
    return nullptr;
  });
  dispatcher.add("choose_folder", Runs::as_task,
                 [&reader, &services](const Call&) -> Result { return choose_folder(reader, services); });
  dispatcher.add("use_standard_folder", Runs::as_task,
                 [&reader, &services](const Call&) -> Result { return use_standard_folder(reader, services); });
  dispatcher.add("return_to_earlier_folder", Runs::as_task, [&reader, &services](const Call&) -> Result {
    return_to_earlier_folder(reader, services);
    return nullptr;
  });
  // A file's text goes back as bytes, which the page fetches as they are: as a JSON string a
  // file of megabytes would be escaped on the main thread and parsed twice in the page.
  dispatcher.add("read_file", Runs::as_task, [&reader](const Call& call) -> Result {
    const auto text = read_reader_file(reader, call.text("name"));
    // A missing file answers null, an empty one zero bytes.
    if (!text) return nullptr;
    return Bytes(text->begin(), text->end());
  });
  dispatcher.add("write_file", Runs::as_task, [&reader](const Call& call) { return write_file_command(reader, call); });
  dispatcher.add("remove_file", Runs::as_task, [&reader](const Call& call) -> Result {
    remove_reader_file(reader, call.text("name"));
    return nullptr;
  });
  dispatcher.add("list_bibles", Runs::as_task, [&reader](const Call&) -> Result { return list_bibles(reader); });
  dispatcher.add("outline_bible", Runs::as_task,
                 [&reader](const Call& call) -> Result { return outline_bible(reader, call.text("name")); });
  dispatcher.add("list_conflicts", Runs::as_task, [&reader](const Call&) -> Result { return list_conflicts(reader); });
  dispatcher.add("save_copy", Runs::as_task, [&services](const Call& call) -> Result {
    return save_copy(services, call.text("name"), call.text("text"));
  });
  dispatcher.add(
      "download_bible", Runs::as_transfer,
      [&reader, library, from = downloads.library](const Call& call) -> Result {
        return download_bible(*library, from, call.text("id"), call.channel("progress"), reader.transfers);
      },
      [&reader](const Call& call) { reader.transfers.expect(call.text("id")); });
  // On the main thread, so a stop never queues behind the transfers it is meant to end.
  dispatcher.add("stop_download", Runs::on_main_thread, [&reader](const Call& call) -> Result {
    reader.transfers.stop(call.text("id"));
    return nullptr;
  });
  // The page's answers to the "closing" event.
  dispatcher.add("still_saving", Runs::on_main_thread, [&reader](const Call&) -> Result {
    // Calling an empty `std::function` throws, so with no listener set the answer is simply
    // accepted.
    if (reader.page_still_saving) reader.page_still_saving();
    return nullptr;
  });
  dispatcher.add("may_close", Runs::on_main_thread, [&reader](const Call&) -> Result {
    if (reader.page_writes_sent) reader.page_writes_sent();
    return nullptr;
  });
  dispatcher.add("check_update", Runs::as_transfer, [&reader, update_server, updates](const Call&) -> Result {
    return check_update(reader, *update_server, updates);
  });
  dispatcher.add("install_update", Runs::as_transfer, [&reader, update_server, updates](const Call& call) -> Result {
    // `updates` here is the handler's own copy, not the parameter of `add_commands`, which may be
    // gone by the time an update is installed.
    install_update(reader, *update_server, updates, call.channel("progress"),
                   [&updates](const std::filesystem::path& file) { run_installer(updates, file); });
    return nullptr;
  });
}

}  // namespace velmora
