/*
 * Makes a uniquely named folder with mkdtemp, which fills in the X characters in place, and
 * deletes it on destruction, ignoring removal errors.
 */
#include "fakes/test_dirs.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace orvane::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace orvane::testing
