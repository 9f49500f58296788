/*
 * Checks that one launcher runs per runtime folder and that later starts pass it their command
 * line. A start tries to take a lock file; the winner listens on a socket beside it, and the
 * others send their arguments and folder there and wait for an answer. The fixture points
 * XDG_RUNTIME_DIR at a temporary folder, so each test has its own lock and socket. Some tests hold
 * the lock or bind the socket themselves to play a launcher that is slow, silent or dead.
 */
#include "host/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <barrier>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "fakes/test_dirs.hpp"

namespace orvane::host {
namespace {

constexpr int starts_at_once = 5;

class SingleInstanceTest : public ::testing::Test {
 protected:
  // The earlier value is kept as an optional, because the destructor must tell a variable that was
  // unset from one that had a value.
  SingleInstanceTest() {
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous != nullptr) saved_ = previous;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  ~SingleInstanceTest() override {
    if (saved_)
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  // The receiver may run on another thread than the test's, so the list is written and copied
  // under the mutex. It refers to the fixture, which outlives the guards made in the tests.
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

  std::filesystem::path folder() const { return runtime_ / "orvane-valtrek"; }
  // The mode is set explicitly, since the one given at creation depends on the umask. An existing
  // folder is accepted, which lets a test call this once per round.
  void make_private_folder() const {
    std::filesystem::create_directory(folder());
    std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
  }
  // The lock as another running launcher holds it.
  InstanceLock hold_lock() const {
    make_private_folder();
    // The result has two layers: an error, or an optional that is empty when someone else holds
    // the lock. Both must be ruled out before the lock is moved out.
    auto lock = InstanceLock::try_take(folder() / "instance.lock");
    if (!lock || !*lock) throw std::runtime_error("the test could not take the lock");
    return std::move(**lock);
  }

  testing::TempDir runtime_;
  std::optional<std::string> saved_;
  std::mutex mutex_;
  std::vector<HandOver> received_;
};

// The outcome `first` is not enough: a launcher that could not set up its guard also gets it, with
// a null guard.
bool runs_guarded(const Claim& claim) { return claim.outcome == ClaimOutcome::first && claim.guard != nullptr; }

// A socket at the instance path, bound and listening, that accepts nothing by itself.
int listening_socket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = instance_socket_path().string();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // With a backlog of 8 the kernel completes connections that nobody accepts, so a client gets
  // through and then waits for an answer in vain.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    throw std::runtime_error("the test could not bind the instance socket");
  }
  return fd;
}

// The inode tells whether the socket file is still the same one: a replacement at the same path
// would normally show another number. Nothing at the path gives no value.
std::optional<ino_t> socket_inode() {
  struct stat info {};
  if (::stat(instance_socket_path().c_str(), &info) != 0) return std::nullopt;
  return info.st_ino;
}

// Stands for the retry pause: runs `on_pause` instead of waiting.
struct CallingSleeper final : common::Sleeper {
  std::function<void()> on_pause;
  int pauses = 0;
  // Only the first pause runs the action, so a socket is bound once however many tries follow.
  // Later pauses return at once. `on_pause` must be set before the first one, as calling an empty
  // function throws.
  void sleep_for(std::chrono::milliseconds, std::stop_token) override {
    if (pauses++ == 0) on_pause();
  }
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsCommandLineOverAndDoesNotRun) {
  // `first` stays in scope to the end of the test: its guard is what keeps the lock and answers
  // the second start.
  auto first = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(runs_guarded(first));
  EXPECT_EQ(instance_socket_path(), folder() / "instance.sock");
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  auto second = SingleInstance::claim(HandOver{{"launcher", "orvane://support/logs?ticket=12"}, "/home/é"},
                                      [](HandOver) { ADD_FAILURE() << "a second start never listens"; });
  EXPECT_EQ(second.outcome, ClaimOutcome::handed_over);
  EXPECT_EQ(second.guard, nullptr);
  const auto got = received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, (std::vector<std::string>{"launcher", "orvane://support/logs?ticket=12"}));
  EXPECT_EQ(got[0].cwd, "/home/é");
}

TEST_F(SingleInstanceTest, ManyStartsAtOnceLeaveExactlyOneRunningInstance) {
  for (int round = 0; round < 20; ++round) {
    // Each thread writes only its own element, and the elements are read after the joins, so they
    // need no lock. Their destruction at the end of a round ends the running instance and lets the
    // next round start afresh.
    std::vector<Claim> claims(starts_at_once);
    // Holds the threads until all five are ready, so that their claims really compete.
    std::barrier together(starts_at_once);
    std::vector<std::thread> starts;
    for (auto& claim : claims) {
      starts.emplace_back([&] {
        together.arrive_and_wait();
        claim = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
      });
    }
    for (auto& start : starts) start.join();

    int running = 0;
    int handed_over = 0;
    for (const auto& claim : claims) {
      running += runs_guarded(claim) ? 1 : 0;
      handed_over += claim.outcome == ClaimOutcome::handed_over ? 1 : 0;
    }
    ASSERT_EQ(running, 1) << "round " << round;
    ASSERT_EQ(handed_over, starts_at_once - 1) << "round " << round;
  }
  // Every hand-over of the 20 rounds reached a receiver: 20 times 4, so 80.
  EXPECT_EQ(received().size(), 20u * (starts_at_once - 1));
}

// Closing a Unix socket leaves its file in place, so a file at the path proves nothing about a
// running launcher. The lock decides: it is free here, and the claim may replace the file.
TEST_F(SingleInstanceTest, TheSocketOfAnEndedInstanceIsReplacedAndAnEndedGuardFreesTheLock) {
  make_private_folder();
  ::close(listening_socket());  // left behind by a launcher that died; its lock died with it
  auto first = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(runs_guarded(first));
  EXPECT_EQ(SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder()).outcome, ClaimOutcome::handed_over);

  first.guard.reset();
  // A guard that ends removes its socket but leaves the lock file, whose presence alone does not
  // block the next claim.
  EXPECT_FALSE(std::filesystem::exists(instance_socket_path()));
  EXPECT_TRUE(std::filesystem::exists(folder() / "instance.lock"));
  EXPECT_TRUE(runs_guarded(SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder())));
}

TEST_F(SingleInstanceTest, AStartRetriesWhileTheHolderOfTheLockIsStillBindingItsSocket) {
  // Taken before the claim, so that the start loses the lock yet finds no socket to write to.
  const InstanceLock holder = hold_lock();
  std::string line;
  std::thread answering;
  CallingSleeper sleeper;
  sleeper.on_pause = [&] {
    // The start found no socket; the holder binds it now and answers the next try.
    const int fd = listening_socket();
    // Plays the holder for one client: it reads up to the line break, then answers "ok", which the
    // start needs to count its command line as handed over.
    answering = std::thread([fd, &line] {
      const int client = ::accept(fd, nullptr, nullptr);
      char c = 0;
      while (::read(client, &c, 1) == 1 && c != '\n') line.push_back(c);
      EXPECT_EQ(::write(client, "ok\n", 3), 3);
      ::close(client);
      ::close(fd);
    });
  };

  const auto claim =
      SingleInstance::claim(HandOver{{"launcher", "x"}, "/w"}, recorder(), {std::chrono::seconds(5), &sleeper});
  // `line` is written by the other thread, so it may be read only after this join.
  answering.join();
  EXPECT_EQ(claim.outcome, ClaimOutcome::handed_over);
  EXPECT_EQ(line, R"({"args":["launcher","x"],"cwd":"/w"})");
}

TEST_F(SingleInstanceTest, AHolderOfTheLockThatNeverAnswersIsNotReplaced) {
  // The lock is released at the end of each round, which is what lets `hold_lock` take it again in
  // the next.
  for (const bool with_socket : {false, true}) {
    SCOPED_TRACE(with_socket ? "a socket that never accepts" : "no socket at all");
    const InstanceLock holder = hold_lock();
    std::filesystem::remove(instance_socket_path());
    const int fd = with_socket ? listening_socket() : -1;
    const auto socket_before = socket_inode();

    // No sleeper is given, so the claim spends its limit of 200 ms for real before it gives up.
    const auto claim = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder(), {std::chrono::milliseconds(200)});
    EXPECT_EQ(claim.outcome, ClaimOutcome::unanswered);
    EXPECT_EQ(claim.guard, nullptr);
    EXPECT_EQ(socket_inode(), socket_before);  // as the holder has it, or still none
    if (fd >= 0) ::close(fd);
  }
}

TEST_F(SingleInstanceTest, AHandOverOverTheLimitIsNotSentAndSaysWhy) {
  auto first = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
  ASSERT_TRUE(runs_guarded(first));
  // The length of the line with an empty link, that is, all that surrounds the link.
  const std::size_t around_the_link = core::hand_over_line(HandOver{{"launcher", ""}, "/"}).size();
  const auto with_link_of = [&](std::size_t line_size) {
    // The fixed start of the link has 24 characters, and letters fill the rest. With 34 characters
    // around the link, a line of 100 would take 24 + 42 = 66. The letter "a" needs no escaping in
    // JSON, so each one adds exactly one character.
    return HandOver{{"launcher", "orvane://support/logs?x=" + std::string(line_size - around_the_link - 24, 'a')}, "/"};
  };
  ASSERT_EQ(core::hand_over_line(with_link_of(core::max_hand_over_line)).size(), core::max_hand_over_line);

  CallingSleeper sleeper;
  sleeper.on_pause = [] {};
  ::testing::internal::CaptureStderr();
  const auto over =
      SingleInstance::claim(with_link_of(core::max_hand_over_line + 1), recorder(), {std::chrono::seconds(5), &sleeper});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(hand_over_too_long_text) + "\n");
  EXPECT_EQ(over.outcome, ClaimOutcome::too_long);
  // The length is final, so the start gives up without a pause instead of retrying until its
  // deadline.
  EXPECT_EQ(sleeper.pauses, 0);

  // A line of exactly the limit still passes, so the bound is inclusive. It is also the only one
  // received: nothing of the longer one arrived, not even a part.
  EXPECT_EQ(SingleInstance::claim(with_link_of(core::max_hand_over_line), recorder()).outcome,
            ClaimOutcome::handed_over);
  const auto got = received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args[1].size(), core::max_hand_over_line - around_the_link);
}

TEST_F(SingleInstanceTest, AnUnsafeFolderLeavesTheLauncherRunningWithoutGuard) {
  const testing::TempDir elsewhere;
  // Made private, so that the link itself is the only ground for refusing this folder.
  std::filesystem::permissions(elsewhere.path(), std::filesystem::perms::owner_all);
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"readable by the group",
       [&] {
         std::filesystem::create_directory(folder());
         std::filesystem::permissions(folder(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec);
       }},
      {"a symbolic link to a private folder",
       [&] { std::filesystem::create_directory_symlink(elsewhere.path(), folder()); }},
      {"a file", [&] { std::ofstream(folder()).put('x'); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // Removes what the previous case made. For the link this deletes the link and not the folder
    // it points to.
    std::filesystem::remove_all(folder());
    make();
    const auto claim = SingleInstance::claim(HandOver{{"launcher"}, "/"}, recorder());
    EXPECT_EQ(claim.outcome, ClaimOutcome::first);
    EXPECT_EQ(claim.guard, nullptr);
    EXPECT_FALSE(std::filesystem::exists(instance_socket_path()));
    // Nothing was created through the link either.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  }
}

}  // namespace
}  // namespace orvane::host
