/*
 * Checks that probe_web_sandbox hands back a reason worth showing both when the program starts and
 * fails and when it cannot be started.
 */
#include "host/web_sandbox.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orvane::host {
namespace {

// A stand-in for bubblewrap that fails as it does where user namespaces are forbidden.
std::filesystem::path failing_bwrap() {
  const auto path = std::filesystem::path(testing::TempDir()) / "failing-bwrap";
  std::ofstream(path) << "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n";
  // A newly written file has no execute bit, so without this the probe would meet a spawn error
  // instead of the script's message.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(WebSandbox, ProbeGivesBubblewrapsOwnReasonOrTheSpawnError) {
  const auto refused = probe_web_sandbox(failing_bwrap().c_str());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "bwrap: No permissions to create new namespace");

  const auto missing = probe_web_sandbox("/nonexistent/bwrap");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/bwrap"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace orvane::host
