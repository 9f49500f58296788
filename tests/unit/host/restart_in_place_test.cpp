/*
 * Checks the two steps of replacing the running program: marking descriptors to close at the exec,
 * and the exec itself, which returns only when it fails.
 */
#include "host/restart_in_place.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane::host {
namespace {

bool close_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(RestartInPlace, EveryDescriptorAboveStandardErrorIsClosedByTheExec) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);  // without the flag, as some libraries open theirs
  ASSERT_FALSE(close_on_exec(pipe_ends[0]));
  const bool stdout_before = close_on_exec(STDOUT_FILENO);

  ASSERT_TRUE(close_descriptors_on_exec());
  EXPECT_TRUE(close_on_exec(pipe_ends[0]));
  EXPECT_TRUE(close_on_exec(pipe_ends[1]));
  // Standard output must survive into the new program, so its flag is compared with its earlier
  // value.
  EXPECT_EQ(close_on_exec(STDOUT_FILENO), stdout_before);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

TEST(RestartInPlace, AProgramThatCannotRunComesBackWithTheCause) {
  // The path does not exist, so the test process carries on and receives the system's reason as
  // text.
  const std::string failure = exec_in_place("/nonexistent/orvane-launcher", {"orvane-launcher"});
  EXPECT_EQ(failure, "exécution de /nonexistent/orvane-launcher impossible : No such file or directory");
}

}  // namespace
}  // namespace orvane::host
