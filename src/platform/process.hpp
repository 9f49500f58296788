#pragma once
// Process control for the game: starting it detached from the launcher, asking without
// waiting whether it has ended, and finding processes by the folder of their executable.
// Every query reads the system afresh; a failed query answers "not running" / "not found".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/command_error.hpp"

namespace orvane::platform {

using ProcessId = std::uint32_t;

struct ProcessStart {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // after the program itself
  std::filesystem::path working_folder;
  std::vector<std::string> environment;  // "NAME=value", the whole environment of the child
};

struct ChildPoll {
  enum class State { running, ended, unknown } state = State::unknown;
  // The exit code of an ended child; 128 + the signal number when a signal ended it.
  std::int32_t exit_code = 0;
};

struct ProcessEntry {
  ProcessId id = 0;
  std::filesystem::path executable;
};

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Starts `start.program` with its arguments as the argument vector (never through a shell),
  // in the working folder, with exactly the given environment, in a session of its own so
  // that it outlives the launcher. Fails with the io error of the start.
  [[nodiscard]] virtual common::Result<ProcessId> spawn(const ProcessStart& start) = 0;
  // Whether a child started by `spawn` has ended, without waiting; an ended child is reaped,
  // so a second poll of it answers unknown.
  [[nodiscard]] virtual ChildPoll poll_child(ProcessId child) = 0;
  // The executable of a running process; none when it no longer runs or does not tell.
  [[nodiscard]] virtual std::optional<std::filesystem::path> executable_of(ProcessId id) const = 0;
  // The running processes whose executable is known, in the system's order.
  [[nodiscard]] virtual std::vector<ProcessEntry> processes() const = 0;
};

// The folder key of an executable: its folder, resolved as the system resolves the running
// program's path (symbolic links followed), so that two spellings of one folder compare
// equal. None for a path without a folder.
[[nodiscard]] std::optional<std::string> executable_folder_key(const std::filesystem::path& executable);

// The resident memory (working set) of a running process in bytes; none when it no longer
// runs or does not tell. Reads only that process's status.
[[nodiscard]] std::optional<std::uint64_t> process_working_set_bytes(ProcessId id);

// The process's own.
[[nodiscard]] ProcessControl& system_process_control();

}  // namespace orvane::platform
