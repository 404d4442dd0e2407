/*
 * Feeds argument lists to answer_options and compares the returned status and both output streams.
 * Options are taken from left to right and the first that decides sets the result, while file
 * names pass without any output.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Case {
  std::vector<std::string> arguments;  // after the program's path
  // No value means the options settled nothing and the reader should start; 0 follows help or
  // version, 2 an unknown option.
  std::optional<int> status;
  // Empty means the output has to be empty, not that anything is accepted.
  std::string out_starts;  // what the standard output begins with
  std::string error_has;   // a part of the standard error; empty: nothing there
};

TEST(CommandLine, AnswersHelpVersionAndUnknownOptionsInOrderAndLeavesFilesToTheReader) {
  const std::string usage = "Usage: velmora-bible-reader [FILE…]\n";
  const std::string version = "velmora-bible-reader " READER_VERSION "\n";
  const std::vector<Case> cases = {
      {{}, std::nullopt, "", ""},
      {{"a.biblestudy", "--automation", "-", "b.txt"}, std::nullopt, "", ""},
      {{"--", "--help", "-odd.biblestudy"}, std::nullopt, "", ""},  // after "--" only files
      {{"--help"}, 0, usage, ""},
      {{"a.biblestudy", "-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"--version", "--bogus"}, 0, version, ""},  // the first that decides ends it
      {{"--bogus", "--help"}, 2, "", "unknown option --bogus"},
      {{"a.biblestudy", "-x"}, 2, "", "unknown option -x"},
      {{"--help=all"}, 2, "", "unknown option --help=all"},
  };
  for (const auto& c : cases) {
    // The first entry is the program's path, which must not be taken for a file or an option.
    std::vector<std::string> arguments = {"/usr/bin/velmora-bible-reader"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out, errors;
    const auto status = velmora::answer_options(arguments, out, errors);
    const std::string label = testing::PrintToString(c.arguments);
    EXPECT_EQ(status, c.status) << label;
    EXPECT_EQ(out.str().substr(0, c.out_starts.size()), c.out_starts) << label;
    if (c.out_starts.empty()) EXPECT_EQ(out.str(), "") << label;
    if (c.error_has.empty()) {
      EXPECT_EQ(errors.str(), "") << label;
    } else {
      EXPECT_NE(errors.str().find(c.error_has), std::string::npos) << label << errors.str();
      // The first newline has to be the last character, so the message is one finished line.
      EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1) << label << ": one line";
    }
  }
}

}  // namespace
