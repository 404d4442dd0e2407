/*
 * Checks a file against a minisign signature and public key, both given as Base64 of the whole
 * minisign text file. Each is decoded twice: first the file into lines, then the lines that hold
 * binary data into a fixed number of bytes. verify_file settles the format and the key id before
 * it reads the file, then checks the file's signature, and last the one that covers the trusted
 * comment. Each kind of failure throws Refused with its own message.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_error.h"
#include "platform/files.h"

namespace velmora::minisign {
namespace {

const std::string bad_key = "The update key is not a minisign public key.";
const std::string bad_signature = "The update's signature is not a minisign signature.";
const std::string other_key = "The update was signed with another key.";
const std::string file_changed = "The update does not match its signature.";
const std::string comment_changed = "The update's signature has a changed trusted comment.";

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::size_t id_size = 8;

std::optional<Bytes> from_base64(std::string_view text) {
  // Four characters give at most three bytes, and the extra three leave room for an incomplete
  // last group: 8 characters get 9 bytes of room for at most 6.
  Bytes bytes(text.size() / 4 * 3 + 3);
  std::size_t size = 0;
  const char* end = nullptr;
  // No characters are skipped, and decoding must reach the very end of the text, so even a closing
  // line end is refused.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

// The lines of a decoded file, without their line ends.
std::vector<std::string> lines_of(const Bytes& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const auto byte : text) {
    if (byte != '\n') {
      line.push_back(static_cast<char>(byte));
      continue;
    }
    // Windows line ends are accepted too: "a\r\nb" gives "a" and "b". Blank lines are kept, since
    // the callers find lines by position.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::exchange(line, {}));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> file_lines(std::string_view base64_file, std::size_t count, const std::string& refusal) {
  const auto text = from_base64(base64_file);
  if (!text) throw Refused(refusal);
  auto lines = lines_of(*text);
  // `count` is a minimum and further lines are ignored. The size is tested first, so that
  // `lines[0]` exists when it is read.
  if (lines.size() < count || !lines[0].starts_with(untrusted_prefix)) throw Refused(refusal);
  return lines;
}

// A line of Base64 that must decode to exactly `size` bytes.
Bytes fixed(const std::string& line, std::size_t size, const std::string& refusal) {
  auto bytes = from_base64(line);
  // The exact size is what lets the callers read at fixed offsets without checking again.
  if (!bytes || bytes->size() != size) throw Refused(refusal);
  return *bytes;
}

bool verifies(const std::uint8_t* signature, const std::uint8_t* message, std::size_t size, const PublicKey& key) {
  return crypto_sign_verify_detached(signature, message, size, key.key.data()) == 0;
}

void ensure_sodium() {
  // libsodium returns 1 when it is already set up, so calling this before each use is fine and
  // only a negative value is a failure.
  if (sodium_init() < 0) throw Refused("The update cannot be checked on this computer.");
}

}  // namespace

PublicKey read_public_key(std::string_view base64_file) {
  ensure_sodium();
  const auto lines = file_lines(base64_file, 2, bad_key);
  // Two letters, the 8-byte key id and the 32-byte key: 42 bytes in all.
  const Bytes line = fixed(lines[1], 2 + id_size + crypto_sign_PUBLICKEYBYTES, bad_key);
  if (line[0] != 'E' || line[1] != 'd') throw Refused(bad_key);
  PublicKey key;
  std::copy_n(line.begin() + 2, id_size, key.id.begin());
  std::copy_n(line.begin() + 2 + id_size, key.key.size(), key.key.begin());
  return key;
}

// The file is read whole to be checked; an installer is far smaller than this.
constexpr std::uintmax_t signed_file_limit = std::uintmax_t{1} << 30;

void verify_file(const std::filesystem::path& path, std::string_view base64_signature, const PublicKey& key) {
  ensure_sodium();
  const auto lines = file_lines(base64_signature, 4, bad_signature);
  const Bytes line = fixed(lines[1], 2 + id_size + crypto_sign_BYTES, bad_signature);
  // "ED" signs the file's 64-byte BLAKE2b hash, "Ed" the file's bytes themselves; the key's own
  // line says "Ed" in both cases.
  const bool hashed = line[0] == 'E' && line[1] == 'D';
  const bool legacy = line[0] == 'E' && line[1] == 'd';
  if ((!hashed && !legacy) || !lines[2].starts_with(trusted_prefix)) throw Refused(bad_signature);
  const Bytes global = fixed(lines[3], crypto_sign_BYTES, bad_signature);
  // Comparing ids first lets a signature by another key be told apart from a changed file.
  if (!std::equal(key.id.begin(), key.id.end(), line.begin() + 2)) throw Refused(other_key);

  const std::uint8_t* signature = line.data() + 2 + id_size;
  const std::string file = platform::read_whole_file(path, signed_file_limit);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash;
  if (hashed) crypto_generichash(hash.data(), hash.size(), bytes, file.size(), nullptr, 0);
  if (hashed ? !verifies(signature, hash.data(), hash.size(), key) : !verifies(signature, bytes, file.size(), key))
    throw Refused(file_changed);
  // The trusted comment is signed together with the file's signature.
  Bytes signed_comment(signature, signature + crypto_sign_BYTES);
  // Only the text after the prefix is signed: "trusted comment: abc" adds 3 bytes to the 64 of the
  // signature, so the message checked is 67 bytes long.
  signed_comment.insert(signed_comment.end(), lines[2].begin() + trusted_prefix.size(), lines[2].end());
  if (!verifies(global.data(), signed_comment.data(), signed_comment.size(), key)) throw Refused(comment_changed);
}

}  // namespace velmora::minisign
