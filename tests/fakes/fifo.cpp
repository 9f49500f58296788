#include "fakes/fifo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <vector>

namespace orvane::testing {

namespace fs = std::filesystem;

void make_fifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

bool returns_despite_fifo(const std::function<void()>& call, std::initializer_list<fs::path> fifos,
                          std::chrono::milliseconds limit) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(limit) == std::future_status::ready) return true;
  const std::vector<fs::path> paths(fifos);
  // Opened for reading, which lets a writer blocked in its open through; kept open until the
  // call returns, so that its write does not meet a pipe without a reader.
  std::vector<int> readers;
  for (const auto& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) readers.push_back(fd);
  }
  do {
    // Opening for writing and closing again ends a reader's blocked open with an empty read.
    for (const auto& path : paths) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  } while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
  for (const int fd : readers) ::close(fd);
  return false;
}

}  // namespace orvane::testing
