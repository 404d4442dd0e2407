/*
 * Checks, repairs and trims UTF-8 text held as raw bytes. The public functions walk it one
 * sequence at a time through sequence_length, whose 0 marks a byte where no well-formed sequence
 * starts. Trimming also decodes each sequence at the ends to look up its code point.
 */
#include "text.h"

namespace velmora {
namespace {

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when there is none
// (overlong forms, surrogates and code points past U+10FFFF are not well formed).
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  // Bounds for the second byte only; later bytes always span 80 to BF. The narrowed bounds refuse
  // E0 9F BF (U+07FF, overlong), ED A0 80 (surrogate U+D800) and F4 90 80 80 (U+110000).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Has to precede the reads below, which would otherwise run past the end of a cut-off sequence.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Needs a length that sequence_length gave. The mask keeps the lead's payload bits: E2 80 83 has
// length 3, mask 0F, and gives U+2003.
char32_t decode(std::string_view bytes, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
  return c;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t length = sequence_length(text, start);
    if (length == 0 || !is_white_space(decode(text, start, length))) break;
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Steps back over continuation bytes to the last sequence's lead, but not before `start`.
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    const std::size_t length = sequence_length(text, lead);
    if (length != end - lead || !is_white_space(decode(text, lead, length))) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte, so a cut-off E2 82 becomes two U+FFFD.
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace velmora
