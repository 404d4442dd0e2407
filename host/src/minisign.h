// Checks a file against a minisign signature with a minisign public key (libsodium).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace velmora::minisign {

// A key or signature that is malformed or does not verify; the text says which.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PublicKey {
  std::array<std::uint8_t, 8> id;
  std::array<std::uint8_t, 32> key;
};

// The key in `base64_file`: the Base64 text of a whole public-key file (its comment line
// and its key line). Throws Refused when it holds no Ed25519 key.
PublicKey read_public_key(std::string_view base64_file);

// Returns only when `base64_signature`, the Base64 text of a whole signature file, was made
// by `key` over the file at `path` (its BLAKE2b-512 hash, or the file itself for legacy
// signatures) and its trusted comment is the one that key signed. Throws Refused otherwise,
// or std::system_error when the file cannot be read.
void verify_file(const std::filesystem::path& path, std::string_view base64_signature, const PublicKey& key);

}  // namespace velmora::minisign
