/*
 * Reduces a file's bytes to its presence, size and 16-byte BLAKE2b hash, so a missing file and an
 * empty one compare as different.
 */
#include "seen_files.h"

#include <sodium.h>

namespace velmora {

Seen seen_of(const std::optional<std::string>& bytes) {
  Seen seen;
  if (!bytes) return seen;
  seen.present = true;
  seen.size = bytes->size();
  crypto_generichash(seen.hash.data(), seen.hash.size(), reinterpret_cast<const unsigned char*>(bytes->data()),
                     bytes->size(), nullptr, 0);
  return seen;
}

}  // namespace velmora
