#pragma once

#include <nlohmann/json.hpp>

namespace velmora {
// Key order is part of every result the page receives, so objects keep insertion order.
using Json = nlohmann::ordered_json;
}  // namespace velmora
