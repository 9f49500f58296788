#pragma once
// A process table in memory for the running-game records: children with the state each poll
// answers, processes with their executables. A child's slot is stored the way a launch does.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "launch/running_game.hpp"
#include "platform/process.hpp"

namespace orvane::testing {

class FakeProcesses final : public platform::ProcessControl {
 public:
  common::Result<platform::ProcessId> spawn(const platform::ProcessStart&) override { return next_id++; }
  platform::ChildPoll poll_child(platform::ProcessId child) override {
    ++polls;
    const auto found = children.find(child);
    if (found == children.end()) return {platform::ChildPoll::State::unknown, 0};
    const platform::ChildPoll poll = found->second;
    if (poll.state == platform::ChildPoll::State::ended) children.erase(found);
    return poll;
  }
  std::optional<std::filesystem::path> executable_of(platform::ProcessId id) const override {
    const auto found = table.find(id);
    if (found == table.end()) return std::nullopt;
    return found->second;
  }
  std::vector<platform::ProcessEntry> processes() const override {
    ++scans;
    std::vector<platform::ProcessEntry> entries;
    for (const auto& [id, exe] : table) entries.push_back({id, exe});
    return entries;
  }

  platform::ProcessId next_id = 100;
  std::map<platform::ProcessId, platform::ChildPoll> children;
  std::map<platform::ProcessId, std::filesystem::path> table;
  int polls = 0;
  mutable int scans = 0;
};

// Stores `child` through a slot taken and given back at once; its child number.
inline std::uint64_t store_child(launch::RunningGame& game, platform::ProcessId child) {
  auto slot = game.take_slot();
  EXPECT_TRUE(slot);
  return slot ? slot->store_child(child) : 0;
}

}  // namespace orvane::testing
