/*
 * Checks that the opener program receives "--" before the folder, so that "-v" is not read as an
 * option.
 */
#include "platform/opener.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/files.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolderOpener, AFolderNamedLikeAnOptionStaysAFolder) {
  testing::TempDir dir;
  const fs::path program = dir / "opener";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  ASSERT_TRUE(program_folder_opener(program)->open_folder("-v"));
  EXPECT_EQ(*common::read_file(dir / "opener.args"), "open\n--\n-v\n");
}

}  // namespace
}  // namespace orvane::platform
