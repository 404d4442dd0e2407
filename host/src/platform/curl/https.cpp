// The HTTPS client on libcurl, left in its default configuration: certificates and host
// names are always checked; only the trusted roots may be swapped, and only by tests.
#include <curl/curl.h>

#include <mutex>

#include "../https.h"

namespace velmora::platform {
namespace {

struct Transfer {
  CURL* curl;
  HttpsReceiver& receiver;
  bool begun = false;
  bool stopped = false;

  // Status and length are known once the headers are in, which is by the first piece
  // or, for an empty body, by the end.
  bool begin() {
    begun = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const auto declared = length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt;
    stopped = !receiver.begin(static_cast<int>(status), declared);
    return !stopped;
  }

  static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    if (!transfer.begun && !transfer.begin()) return CURL_WRITEFUNC_ERROR;
    if (bytes == 0) return 0;
    if (!transfer.receiver.piece({reinterpret_cast<const std::uint8_t*>(data), bytes})) {
      transfer.stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
  }

  static int check(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(self);
    if (transfer.receiver.go_on()) return 0;
    transfer.stopped = true;
    return 1;
  }
};

class CurlClient final : public HttpsClient {
 public:
  explicit CurlClient(HttpsOptions options) : options_(std::move(options)) {}

  HttpsOutcome get(const std::string& address, HttpsReceiver& receiver, const std::string& accept) override {
    CURL* curl = curl_easy_init();
    if (!curl) return HttpsOutcome::failed;
    Transfer transfer{curl, receiver};
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Worker threads must not be interrupted by the resolver's alarm signal.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stall_limit.count()));
    if (options_.trusted_certificates)
      curl_easy_setopt(curl, CURLOPT_CAINFO, options_.trusted_certificates->c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::check);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_slist* headers = accept.empty() ? nullptr : curl_slist_append(nullptr, ("Accept: " + accept).c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK && !transfer.begun) transfer.begin();
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (transfer.stopped) return HttpsOutcome::stopped;
    return code == CURLE_OK ? HttpsOutcome::finished : HttpsOutcome::failed;
  }

 private:
  HttpsOptions options_;
};

}  // namespace

std::unique_ptr<HttpsClient> make_https_client(HttpsOptions options) {
  // libcurl's global set-up is not thread-safe, so it happens once, before any transfer.
  static std::once_flag ready;
  std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return std::make_unique<CurlClient>(std::move(options));
}

}  // namespace velmora::platform
