#include "opened_files.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace fs = std::filesystem;
using velmora::select_opened_files;

namespace {

class OpenedFiles : public testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& bytes) { return write_file(folder / name, bytes); }
  fs::path sized(const std::string& name, std::uintmax_t size) {
    write(name, "");
    fs::resize_file(folder / name, size);  // sparse: only zero bytes, which are valid UTF-8
    return folder / name;
  }
  static std::vector<std::string> names(const std::vector<velmora::OpenedFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.name);
    return out;
  }

  TempFolder temp;
  const fs::path& folder = temp.path;
};

TEST_F(OpenedFiles, KeepsOnlyReadableStudyAndBackupFilesInCommandLineOrder) {
  const auto study = write("b.biblestudy", "{\"study\":1}");
  write("target.json", "{}");
  fs::create_symlink(folder / "target.json", folder / "link.BibleStudy");
  fs::create_symlink(folder / "gone.json", folder / "dangling.biblestudy");
  fs::create_directory(folder / "folder.biblestudy");

  const std::vector<std::string> arguments = {
      study.string(),                                   // the program's own path is never a file
      write("z.biblebackup", "backup").string(),        // kept
      write("A.BIBLESTUDY", "caps").string(),           // kept: extension case is ignored
      write(".biblestudy", "dot").string(),             // a leading dot opens no extension
      write("x.biblestudy.txt", "other").string(),      // wrong extension
      write("trailing.", "empty extension").string(),   //
      (folder / "..").string(),                         //
      (folder / "link.BibleStudy").string(),            // kept, through the link
      (folder / "dangling.biblestudy").string(),        // the link leads nowhere
      (folder / "folder.biblestudy").string(),          // a folder cannot be read as text
      (folder / "missing.biblestudy").string(),         //
      sized("exact.biblestudy", 20'971'520).string(),   // kept: exactly 20 MiB
      sized("over.biblestudy", 20'971'521).string(),    // one byte too many
      write("bad.biblestudy", "ok \xff\xfe").string(),  // not UTF-8
      write("surrogate.biblestudy", "\xed\xa0\x80").string(),
      "relative.biblestudy",  // kept: taken from the working folder
      "--automation",
      study.string(),  // kept: a file may be named twice
  };
  write("relative.biblestudy", "from the working folder");

  const auto files = select_opened_files(arguments, folder);
  EXPECT_EQ(names(files), (std::vector<std::string>{"z.biblebackup", "A.BIBLESTUDY", "link.BibleStudy",
                                                    "exact.biblestudy", "relative.biblestudy", "b.biblestudy"}));
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[0].text, "backup");
  EXPECT_EQ(files[2].text, "{}");
  EXPECT_EQ(files[3].text.size(), 20'971'520u);
  EXPECT_EQ(files[4].text, "from the working folder");
}

TEST_F(OpenedFiles, NameThatIsNotUnicodeIsShownWithReplacementCharacters) {
  const auto path = write("study-\xff.biblestudy", "text");
  const auto files = select_opened_files({"reader", path.string()}, folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "study-\xEF\xBF\xBD.biblestudy");
}

TEST(OpenedFileJson, KeepsNameBeforeText) {
  EXPECT_EQ(velmora::to_json({"a.biblestudy", "t"}).dump(), R"({"name":"a.biblestudy","text":"t"})");
}

}  // namespace
