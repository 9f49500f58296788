#pragma once
// A FIFO put where the launcher expects a data file, as a hostile mod or a hand edit could.
// A reader or a writer that opens it the blocking way waits for the other end for good:
// `returns_despite_fifo` lets such a test fail instead of hanging.

#include <chrono>
#include <filesystem>
#include <functional>

namespace orvane::testing {

// Creates the FIFO (its folder too); fails the test when it cannot.
void make_fifo(const std::filesystem::path& path);

// Runs `call` on a thread of its own and answers whether it returned within `limit`. When it
// did not, the FIFOs are opened for reading (which lets a blocked writer through) and, until
// it returns, for writing and closed again (which ends a blocked reader's open with an empty
// read), so that the test goes on and fails.
[[nodiscard]] bool returns_despite_fifo(const std::function<void()>& call,
                                        std::initializer_list<std::filesystem::path> fifos,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace orvane::testing
