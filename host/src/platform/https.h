// An HTTPS client with the system's default settings that hands a response body over
// piece by piece as the network delivers it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace velmora::platform {

struct HttpsOptions {
  // Certificates to trust instead of the system's (for a test's own server); the
  // server's certificate is checked either way.
  std::optional<std::filesystem::path> trusted_certificates;
  // A transfer that receives nothing for this long fails, so a silent server cannot
  // keep a download waiting for ever.
  std::chrono::seconds stall_limit{60};
};

// Sees one response as it arrives. Either call answers false to stop the transfer at once.
class HttpsReceiver {
 public:
  virtual ~HttpsReceiver() = default;
  // The status and the exact body length the server declared (nothing when it declared
  // none); called once, before the first piece, also when the body is empty.
  virtual bool begin(int status, std::optional<std::uint64_t> length) = 0;
  virtual bool piece(std::span<const std::uint8_t> bytes) = 0;
  // Asked now and then, also while nothing arrives; false stops the transfer at once.
  virtual bool go_on() { return true; }
};

// Whether `status` says the request succeeded (2xx).
inline bool is_success(int status) { return status >= 200 && status <= 299; }

enum class HttpsOutcome {
  finished,  // the whole body arrived
  stopped,   // the receiver stopped it
  failed,    // no client, no connection or answer, a TLS failure, or the body broke off
};

class HttpsClient {
 public:
  virtual ~HttpsClient() = default;
  // A plain GET of `address`, with an Accept header when `accept` is given; several
  // threads may call it at once.
  virtual HttpsOutcome get(const std::string& address, HttpsReceiver& receiver, const std::string& accept = {}) = 0;
};

std::unique_ptr<HttpsClient> make_https_client(HttpsOptions options = {});

}  // namespace velmora::platform
