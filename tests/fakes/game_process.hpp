#pragma once
// Helpers for tests that start the test game (fake_java) for real: copying it into a fake
// runtime folder, waiting for a file it writes or for its end.

#include <chrono>
#include <filesystem>
#include <functional>

#include "common/json_read.hpp"

namespace orvane::testing {

// Copies fake_java to `folder`/runtime/bin/java (mode 0755) and returns that path: a copy,
// so that the process's executable lies in the runtime folder.
[[nodiscard]] std::filesystem::path install_fake_java(const std::filesystem::path& folder);

// Polls `done` every 10 ms until it answers true or `limit` has passed; whether it did. For
// waits on a real process, which no injected clock can shorten.
[[nodiscard]] bool wait_until(const std::function<bool()>& done,
                              std::chrono::milliseconds limit = std::chrono::seconds(10));

// The JSON object the game dumped to `path`, once it exists; null after `limit`.
[[nodiscard]] common::Json read_game_dump(const std::filesystem::path& path,
                                          std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace orvane::testing
