#include "host/single_instance.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fakes/test_dirs.hpp"

namespace orvane::host {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() {
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous != nullptr) saved_ = previous;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  ~SingleInstanceTest() override {
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

  SingleInstance::Receiver recorder() {
    return [this](HandOver hand_over) {
      std::lock_guard lock(mutex_);
      received_.push_back(std::move(hand_over));
    };
  }
  std::vector<HandOver> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  testing::TempDir runtime_;
  std::optional<std::string> saved_;
  std::mutex mutex_;
  std::vector<HandOver> received_;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsCommandLineOverAndDoesNotRun) {
  auto first = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(instance_socket_path(), runtime_ / "orvane-valtrek" / "instance.sock");
  struct stat folder {};
  ASSERT_EQ(::stat((runtime_ / "orvane-valtrek").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  auto second = SingleInstance::claim(HandOver{{"launcher", "orvane://support/logs?ticket=12"}, "/home/é"},
                                      [](HandOver) { ADD_FAILURE() << "a second start never listens"; });
  EXPECT_FALSE(second.has_value());
  const auto got = received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, (std::vector<std::string>{"launcher", "orvane://support/logs?ticket=12"}));
  EXPECT_EQ(got[0].cwd, "/home/é");
}

TEST_F(SingleInstanceTest, AStaleSocketIsReplacedAndAReleasedOneIsFree) {
  {
    // A socket file left by a launcher that died: nobody accepts on it.
    std::filesystem::create_directory(runtime_ / "orvane-valtrek");
    std::filesystem::permissions(runtime_ / "orvane-valtrek", std::filesystem::perms::owner_all);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = instance_socket_path().string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  auto first = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(first && *first);

  (*first)->release();
  EXPECT_FALSE(std::filesystem::exists(instance_socket_path()));
  auto after_restart = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(after_restart && *after_restart);
}

TEST_F(SingleInstanceTest, AFolderOthersCanReadLeavesTheLauncherRunningWithoutGuard) {
  std::filesystem::create_directory(runtime_ / "orvane-valtrek");
  std::filesystem::permissions(runtime_ / "orvane-valtrek", std::filesystem::perms::owner_all |
                                                                std::filesystem::perms::group_read |
                                                                std::filesystem::perms::group_exec);
  auto claimed = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(claimed.has_value());
  EXPECT_EQ(*claimed, nullptr);
  EXPECT_FALSE(std::filesystem::exists(instance_socket_path()));
}

}  // namespace
}  // namespace orvane::host
