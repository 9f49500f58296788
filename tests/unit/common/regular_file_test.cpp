/*
 * Checks a reader that takes only regular files up to a byte limit and returns their bytes and
 * permission bits. The fixture's read turns success and failure alike into one string, so a single
 * table can list contents next to error texts.
 */
#include "common/regular_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fifo.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::common {
namespace {

namespace fs = std::filesystem;

class RegularFileRead : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // test reads it.
  void put(const fs::path& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  // The text read, or the error shown for it with the folder's path left out.
  std::string read(const fs::path& name, std::size_t max_bytes, LinkUse links = LinkUse::follow) {
    auto file = read_regular_file(dir / name, max_bytes, links);
    if (file) return file->bytes;
    std::string shown = file.error().display();
    const std::string folder = dir.path().string() + "/";
    if (const auto at = shown.find(folder); at != std::string::npos) shown.erase(at, folder.size());
    return shown;
  }

  testing::TempDir dir;
};

TEST_F(RegularFileRead, OnlyARegularFileWithinTheLimitIsRead) {
  put("four", "abcd");
  put("empty", "");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "four", dir / "link");
  testing::make_fifo(dir / "fifo");
  struct Case {
    const char* name;
    std::size_t max_bytes;
    LinkUse links;
    const char* shown;
  };
  // The limit is inclusive: four bytes pass with 4 and fail with 3, and an empty file passes with
  // 0. Nothing writes to the fifo, so an open that waited for a writer would hang here.
  const Case cases[] = {
      {"four", 4, LinkUse::follow, "abcd"},
      {"empty", 0, LinkUse::follow, ""},
      {"four", 3, LinkUse::follow, "io: fichier de plus de 3 octets: four"},
      {"link", 4, LinkUse::follow, "abcd"},
      {"link", 4, LinkUse::refuse, "io: Too many levels of symbolic links: link"},
      {"fifo", 4, LinkUse::follow, "io: pas un fichier ordinaire: fifo"},
      {"folder", 4, LinkUse::follow, "io: pas un fichier ordinaire: folder"},
      {"missing", 4, LinkUse::follow, "io: No such file or directory: missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.name, c.max_bytes, c.links), c.shown) << c.name;
  // This device never runs out of bytes, so it must be refused for its kind.
  EXPECT_EQ(read_regular_file("/dev/zero", 16).error().display(), "io: pas un fichier ordinaire: /dev/zero");
}

TEST_F(RegularFileRead, TellsThePermissionBits) {
  put("private", "x");
  // Set explicitly because the umask shapes a new file's mode.
  fs::permissions(dir / "private", fs::perms::owner_read | fs::perms::owner_write);
  auto file = read_regular_file(dir / "private", 1);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->mode, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace orvane::common
