/*
 * Walks the arguments in order and lets the first one that settles the matter decide the exit
 * status; file names are passed over, and when nothing settles it the reader starts.
 */
#include "command_line.h"

#include <string_view>

#include "platform/platform.h"
#include "settings.h"

namespace velmora {
namespace {

constexpr int usage_error = 2;  // as getopt-based programs end on an option they do not know

void print_usage(std::ostream& out) {
  out << "Usage: " << settings::program_name << " [FILE…]\n\n"
      << "Each FILE that is a Bible study (.biblestudy) or a backup (.biblebackup) is opened in the\n"
         "reader; when it is running already, its window takes the files and no second one opens.\n"
         "Other files are passed over.\n\n"
         "Options:\n"
         "  -h, --help        show this help and end\n"
         "      --version     show the version and end\n"
         "      "
      << platform::automation_option << "  let a WebDriver session (WebKitWebDriver) drive the window\n";
}

}  // namespace

std::optional<int> answer_options(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors) {
  // Starts at 1, past the program's path. The order counts: "--help --other" prints the help and
  // gives 0, while "--other --help" complains and gives 2.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      print_usage(out);
      return 0;
    }
    if (argument == "--version") {
      out << settings::program_name << ' ' << settings::version << '\n';
      return 0;
    }
    // A lone "-" counts as a file, not an option, and the automation option is let through without
    // an answer here.
    if (argument.size() > 1 && argument.front() == '-' && argument != platform::automation_option) {
      errors << settings::program_name << ": unknown option " << argument << " (" << settings::program_name
             << " --help lists the options)\n";
      return usage_error;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
