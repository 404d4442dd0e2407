// What commands and the desktop's services hand back besides JSON: a failure the page
// shows, and raw bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace velmora {

using Bytes = std::vector<std::uint8_t>;

// A command's failure, carrying the message the page shows.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velmora
