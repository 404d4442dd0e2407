// The program's own options, answered before any window is opened, as a Debian user expects
// of a program: --help and --version print and end, an unknown option ends with status 2.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// The exit status when `arguments` (the program's path first) ask the program to end at
// once, having printed its answer to `out` or its one-line complaint to `errors`; nothing
// when the reader should start. Arguments after "--" are files whatever they look like.
std::optional<int> answer_options(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);

}  // namespace velmora
