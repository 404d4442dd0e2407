// What the page lists an added Bible by before it is shown: its header and, per book, its code,
// name and chapters, read from the package's text without keeping its verses.
#pragma once

#include <optional>
#include <string_view>

#include "json.h"

namespace velmora {

// The package's top-level strings and numbers in their order (its header), then "books": per
// book its "code" and "name", "chapters" (how many) and "absent" (the places of chapters that
// are null, when any), and "first": the texts of the first five verses of the first book's first
// chapter that has any. Nothing when the text is not JSON or not an object with a list of books.
std::optional<Json> bible_outline(std::string_view text);

}  // namespace velmora
