/*
 * Builds a table of named actions, each putting a different kind of unreadable thing at a path the
 * caller chooses. Nothing is created until an action is called.
 */
#include "fakes/unreadable_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fifo.hpp"

namespace orvane::testing {

namespace fs = std::filesystem;

std::vector<UnreadableFile> unreadable_files(const std::string& record, std::size_t max_bytes) {
  return {
      {"FIFO", [](const fs::path& path) { make_fifo(path); }},
      {"folder", [](const fs::path& path) { fs::create_directories(path); }},
      {"device",
       [](const fs::path& path) {
         fs::create_directories(path.parent_path());
         fs::create_symlink("/dev/null", path);
       }},
      {"oversized", [record, max_bytes](const fs::path& path) { write_padded(path, record, max_bytes + 1); }},
  };
}

void write_padded(const fs::path& path, const std::string& record, std::size_t size) {
  // A failed assertion returns at once, so the unsigned subtraction below cannot wrap around to a
  // huge padding.
  ASSERT_LE(record.size(), size) << path;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << record << std::string(size - record.size(), ' ');
}

}  // namespace orvane::testing
