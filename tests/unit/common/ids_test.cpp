/*
 * Checks install ids, named identifiers, nonces and bridge tokens. A fixed clock holds time still,
 * so an expected id can be rebuilt from its source string, and values made at one instant show
 * what else tells them apart. Install ids depend on time, process and a word, nonces on time,
 * process and thread, whereas bridge tokens must differ from call to call.
 */
#include "common/ids.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "common/digest.hpp"
#include "common/hex.hpp"

#include "fakes/fixed_clock.hpp"

namespace orvane::common {
namespace {

using namespace std::chrono_literals;

using testing::FixedClock;

const std::string kPid = std::to_string(::getpid());

TEST(Ids, InstallIdIsTheShortDigestOfTimePidAndWord) {
  // The two parts join into one count of nanoseconds, 1700000000123456789, which opens the source
  // string.
  const FixedClock clock(1700000000s + 123456789ns);
  EXPECT_EQ(install_id_source(clock), "1700000000123456789-" + kPid + "-legal");
  // Of the digest's 64 hex characters the first 32 are kept.
  EXPECT_EQ(new_install_id(clock), sha256_hex("1700000000123456789-" + kPid + "-legal").substr(0, 32));

  EXPECT_EQ(identifier_source("install", clock), "1700000000123456789-" + kPid + "-install");
  EXPECT_EQ(new_identifier("install", clock), sha256_hex("1700000000123456789-" + kPid + "-install").substr(0, 32));
}

TEST(Ids, ClockBefore1970CountsAsZero) {
  const FixedClock clock(-3s);
  EXPECT_EQ(install_id_source(clock), "0-" + kPid + "-legal");
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // thread's number open.
  EXPECT_EQ(nonce_source(clock).rfind("0-" + kPid + "-", 0), 0u) << nonce_source(clock);
}

TEST(Ids, Forms) {
  EXPECT_TRUE(is_lower_hex(new_install_id(), 32));
  EXPECT_TRUE(is_lower_hex(new_identifier("install"), 32));
  EXPECT_TRUE(is_lower_hex(new_nonce(), 32));
  EXPECT_TRUE(is_lower_hex(new_bridge_token().value(), 64));
}

TEST(Ids, NoncesOfTwoThreadsDifferAtTheSameInstant) {
  const FixedClock clock(1700000000s);
  const std::string here = new_nonce(clock);
  EXPECT_EQ(new_nonce(clock), here);  // one thread, one instant: the same nonce
  EXPECT_EQ(nonce_source(clock), "1700000000000000000-" + kPid + "-" + std::to_string(thread_sequence_number()));

  // Each thread writes its own slot, and the slots are read only after both joins, so no lock is
  // needed.
  std::string there[2];
  std::thread first([&] { there[0] = new_nonce(clock); });
  std::thread second([&] { there[1] = new_nonce(clock); });
  first.join();
  second.join();
  EXPECT_EQ((std::set<std::string>{here, there[0], there[1]}).size(), 3u);
}

TEST(Ids, BridgeTokensDifferAtTheSameInstant) {
  const FixedClock clock(1700000000s);
  std::set<std::string> tokens;
  for (int i = 0; i < 8; ++i) tokens.insert(new_bridge_token(clock).value());
  std::string other_thread;
  std::thread([&] { other_thread = new_bridge_token(clock).value(); }).join();
  tokens.insert(other_thread);
  // Eight tokens from this thread and one from another; the set drops repeats, so a single one
  // would bring the size below 9.
  EXPECT_EQ(tokens.size(), 9u);
}

// The random bytes come from the system at each call, not from a generator whose state a
// forked process shares with its parent: a child made after the parent's first token (as a
// helper process of the launcher would be) does not know the parent's next one.
TEST(Ids, AForkedProcessCannotForeseeTheNextBridgeToken) {
  const FixedClock clock(1700000000s);
  ASSERT_TRUE(new_bridge_token(clock).has_value());
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto token = new_bridge_token(clock);
    // A failed token becomes empty text, which the parent notices as fewer than 64 bytes.
    const std::string text = token ? *token : std::string();
    const auto written = ::write(pipe_ends[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string in_child(64, '\0');
  std::size_t read_so_far = 0;
  // A pipe may deliver the token in pieces. Once the child has gone, read returns 0 and ends the
  // loop, which needs the parent's own write end closed first.
  while (read_so_far < in_child.size()) {
    const auto got = ::read(pipe_ends[0], in_child.data() + read_so_far, in_child.size() - read_so_far);
    if (got <= 0) break;
    read_so_far += static_cast<std::size_t>(got);
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(read_so_far, 64u);
  EXPECT_NE(new_bridge_token(clock).value(), in_child);
}

}  // namespace
}  // namespace orvane::common
