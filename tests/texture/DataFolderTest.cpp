// Where the demo finds a data file: the working directory first, then the data folder beside
// the executable's bin folder, and only plain file names are looked for there.
#include "DataFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A scratch tree <root>/work (the working directory while the test runs) and
// <root>/share/widokan (the data folder), removed afterwards.
class DataFolderLookup : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "widokan-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    data_ = root_ / "share" / "widokan";
    fs::create_directories(root_ / "work");
    fs::create_directories(data_);
    previous_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }

  fs::path root_;
  fs::path data_;
  fs::path previous_;
};

TEST_F(DataFolderLookup, WorkingDirectoryFirstThenDataFolderThenTheNameUnchanged) {
  Touch(root_ / "work" / "both.bmp");
  Touch(data_ / "both.bmp");
  Touch(data_ / "data-only.bmp");
  fs::create_directories(data_ / "a-folder.bmp");
  Touch(data_ / "sub" / "nested.bmp");
  Touch(root_ / "share" / "outside.bmp");
  fs::create_directories(root_ / "work" / "folder-here.bmp");

  const struct {
    std::string name, expected;
  } cases[] = {
      {"both.bmp", "both.bmp"},                              // the working directory wins
      {"data-only.bmp", (data_ / "data-only.bmp").string()}, // found in the data folder
      {"nowhere.bmp", "nowhere.bmp"},                        // neither: the caller reports it
      {"a-folder.bmp", "a-folder.bmp"},                      // not a regular file there
      {"folder-here.bmp", "folder-here.bmp"}, // something stands here: it is the caller's
      {"sub/nested.bmp", "sub/nested.bmp"},   // a folder part is never looked up
      {"../outside.bmp", "../outside.bmp"},   // nor a way out of the data folder
      {"..", ".."},
      {"", ""},
      {(data_ / "data-only.bmp").string(), (data_ / "data-only.bmp").string()}, // absolute
      {std::string("data-only.bmp\0x", 15), std::string("data-only.bmp\0x", 15)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindDataFile(c.name, data_), c.expected) << "name: " << c.name;
  EXPECT_EQ(FindDataFile("data-only.bmp", fs::path()), "data-only.bmp"); // no data folder known
}

TEST(DataFolder, IsShareWidokanBesideTheExecutablesFolder) {
  EXPECT_EQ(DataFolderOf("/opt/w/bin/widokan-demo"), fs::path("/opt/w/share/widokan"));
  EXPECT_EQ(DataFolderOf("/usr/bin/../bin/widokan-demo"), fs::path("/usr/share/widokan"));
  // This test program lives in the build tree's tests/texture folder.
  EXPECT_EQ(ProgramDataFolder(),
            fs::weakly_canonical(WIDOKAN_TEST_BINARY_DIR).parent_path() / "share" / "widokan");
}

} // namespace
