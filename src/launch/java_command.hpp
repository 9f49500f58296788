#pragma once
// The game's Java command line, built from the installed version profiles: the loader's
// profile and, through `inheritsFrom`, the vanilla one. Builds the command and creates the
// natives folder; starts nothing and writes nothing else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/command_error.hpp"
#include "core/session_state.hpp"
#include "platform/platform.hpp"

namespace orvane::launch {

struct LaunchCommand {
  std::filesystem::path program;  // the Java executable, as given
  std::vector<std::string> arguments;
  std::filesystem::path working_folder;  // the game folder
};

// The two desktop settings the command line carries to the game.
struct DisplayChoices {
  std::optional<std::pair<std::int32_t, std::int32_t>> monitor;  // [x, y] of the chosen monitor
  bool opening_simple = false;
};

// What one build reads besides the profiles, taken afresh by the caller for every launch.
struct CommandLineInputs {
  const platform::Platform& platform;
  // The value of ORVANE_GC when it is set and valid UTF-8.
  std::optional<std::string> gc_override;
  // Logical processors the system reports; 0 when it does not tell.
  std::uint64_t processors = 0;
  DisplayChoices display;
};

struct LaunchTarget {
  std::filesystem::path game_folder;
  std::string version_id;  // the loader's profile
  std::filesystem::path java;
  std::uint64_t ram_mb = 0;
  core::MinecraftSession session;
};

enum class GarbageCollector { zgc, g1 };

// ORVANE_GC "zgc" or "g1" (ASCII letters compared without case, nothing trimmed) decides;
// otherwise ZGC with 12 or more known processors and 8192 MiB or more, G1 else.
[[nodiscard]] GarbageCollector choose_collector(const std::optional<std::string>& gc_override, std::uint64_t processors,
                                                std::uint64_t ram_mb);

// The collector's flags. G1's last flag, "-XX:+UseCompactObjectHeaders", is left out when the
// runtime is known to be older than Java 24, which refuses the option and would not start.
[[nodiscard]] std::vector<std::string> collector_flags(GarbageCollector collector,
                                                       std::optional<std::uint32_t> java_major);

// The de-duplication key of a library name: "group:artifact:" plus the classifier parts; the
// version (third part) is left out.
[[nodiscard]] std::string library_key(std::string_view name);

// Fails with the profile's io or json error, the io error of the natives folder, "index
// d'assets introuvable" or "classe principale introuvable".
[[nodiscard]] common::Result<LaunchCommand> build_launch_command(const LaunchTarget& target,
                                                                 const CommandLineInputs& inputs);

}  // namespace orvane::launch
