// Launch preparation speed: everything `launch_game` does before the game process starts
// (session, install record, running checks, the mods scan of 300 jars, attestation, command
// line, configuration pins), with the fake peers on loopback answering at once and the
// process start recorded instead of made. The reference is the same jars hashed by 16
// `sha256sum` processes; target: within 1.3x of it, plus at most 50 ms. Both run on a warm
// page cache, each the best of three.
//
// Usage: launch_bench [small|realistic]   (small is what CI runs: 300 jars, 30 MB; realistic
// is 300 jars, 500 MB)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "core/data_folder.hpp"
#include "desktop/tool_windows.hpp"
#include "fakes/accounts_world.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/record_store.hpp"
#include "launch/launch_commands.hpp"

// POSIX leaves it to the program to declare `environ`; the hashers are given it unchanged.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t jar_count = 300;
constexpr int rounds = 3;

// Answers the process start at once and remembers when it came.
class RecordingStart final : public platform::ProcessControl {
 public:
  // Reports success with a made-up process id, so the launch goes on as if a game had started. No
  // process stands behind the id, which is why the queries below answer unknown or empty.
  common::Result<platform::ProcessId> spawn(const platform::ProcessStart&) override {
    started = Clock::now();
    return 1;
  }
  platform::ChildPoll poll_child(platform::ProcessId) override { return {platform::ChildPoll::State::unknown, 0}; }
  std::optional<fs::path> executable_of(platform::ProcessId) const override { return std::nullopt; }
  std::vector<platform::ProcessEntry> processes() const override { return {}; }
  Clock::time_point started;
};

// Fills the folder and enters each jar's digest in `record` under its path relative to the game
// root, so that the record and the folder agree. The caller saves the record afterwards.
void write_jars(const fs::path& mods, std::size_t total_bytes, install_record::InstallRecord& record) {
  fs::create_directories(mods);
  std::mt19937_64 random(7);
  // The division drops the remainder: 30 MiB is 31,457,280 bytes, which gives 300 jars of 104,857
  // bytes.
  std::vector<char> bytes(total_bytes / jar_count);
  for (std::size_t i = 0; i < jar_count; ++i) {
    for (auto& byte : bytes) byte = static_cast<char>(random());
    const std::string name = "mod-" + std::to_string(i) + ".jar";
    std::ofstream(mods / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    record.files["mods/" + name] = {common::sha256_hex(std::string_view(bytes.data(), bytes.size())),
                                    install_record::FileCategory::mod};
  }
}

// The loader profile holds only a link to its parent, so the main class and arguments come from
// 1.21.1. The folder name must match the version id that `main` puts in `LaunchInfo`.
void write_profiles(const fs::path& root) {
  fs::create_directories(root / "versions/1.21.1");
  fs::create_directories(root / "versions/neoforge-21.1.77");
  std::ofstream(root / "versions/1.21.1/1.21.1.json")
      << R"({"mainClass":"net.minecraft.client.main.Main","assetIndex":{"id":"17"},)"
      << R"("arguments":{"jvm":["-cp","${classpath}"],"game":["--username","${auth_player_name}"]}})";
  std::ofstream(root / "versions/neoforge-21.1.77/neoforge-21.1.77.json") << R"({"inheritsFrom":"1.21.1"})";
}

// Wall seconds of 16 sha256sum processes sharing the jars.
double reference_seconds(const fs::path& mods) {
  std::vector<std::vector<std::string>> lists(16);
  std::size_t i = 0;
  // Deals the jars out in turn: with 300 jars, the first 12 lists get 19 and the other 4 get 18.
  for (const auto& entry : fs::directory_iterator(mods)) lists[i++ % 16].push_back(entry.path().string());
  // The clock includes starting the processes, but not listing the folder.
  const auto start = Clock::now();
  std::vector<pid_t> pids;
  for (auto& list : lists) {
    // The program name goes in before pointers are taken, since the insertion moves the strings.
    list.insert(list.begin(), "sha256sum");
    std::vector<char*> argv;
    for (auto& arg : list) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Sends the digests on standard output to /dev/null, to keep them out of the report.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sha256sum", &quiet, nullptr, argv.data(), environ) != 0) std::exit(2);
    posix_spawn_file_actions_destroy(&quiet);
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Any other argument, or none, runs the small size.
  const bool realistic = argc > 1 && std::strcmp(argv[1], "realistic") == 0;
  const std::size_t total_bytes = (realistic ? 500u : 30u) << 20;

  testing::TempDir dir;
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // `XDG_CONFIG_HOME` is set before the record's path is asked for, so the record is kept in the
  // temporary folder and not among the user's own settings.
  const fs::path root = dir / "game";
  auto record = install_record::new_install_record(root);
  record.modpack_version = "1.0.0";
  record.launch = install_record::LaunchInfo{"neoforge-21.1.77", "runtime/bin/java"};
  write_jars(root / "mods", total_bytes, record);
  write_profiles(root);
  // Saved only now, when `write_jars` has added the digests. Exit code 2 marks a failed
  // preparation.
  if (!install_record::save_install_record(*core::install_json_path(), record)) return 2;

  testing::AccountsWorld world;
  world.server.on("POST", "/v1/attest", [](const testing::FakeRequest&) {
    return testing::FakeResponse{200, R"({"token":"t"})", {}};
  });
  world.sign_in();

  (void)reference_seconds(root / "mods");  // warms the page cache
  // A starting value far above any real time, so the first round replaces it.
  double reference = 1e9;
  double launch = 1e9;
  for (int round = 0; round < rounds; ++round) {
    reference = std::min(reference, reference_seconds(root / "mods"));
    // The state objects are new in each round, so no running game, earlier launch or handed token
    // carries over from the round before.
    RecordingStart start;
    launch::RunningGame game(start);
    launch::LastLaunch launches;
    launch::HandedTokens handed;
    // `start` is both the game's process control and the service's, so the spawn is recorded
    // whichever one is used. Telemetry and the session sampler do nothing, and `start_thread`
    // reports success without running its function, which keeps background work out of the timing.
    launch::LaunchServices services{
        .windows = desktop::desktop_game_windows(),
        .game = game,
        .launches = launches,
        .handed_tokens = handed,
        .processes = start,
        .sleeper = world.time,
        .wall_clock = common::system_wall_clock(),
        .join_attempt_limit = std::chrono::milliseconds(8000),
        .scan_mods = launch::scan_mods_folder,
        .total_ram_mb = [] { return std::uint64_t{32768}; },
        .command_line_inputs =
            [] {
              return launch::CommandLineInputs{
                  .platform = platform::current_platform(), .gc_override = {}, .processors = 16, .display = {}};
            },
        .environment = [] { return std::vector<std::string>{}; },
        .queue_telemetry_event = [](std::string_view, std::optional<std::string>, std::optional<std::string>) {},
        .start_session_sampler = [](const launch::SessionSampling&) {},
        .start_thread = [](std::function<void()>) { return true; },
    };
    const auto begin = Clock::now();
    const auto result = launch::launch_game(world.fake.app, services, 4096);
    if (!result) {
      std::fprintf(stderr, "launch failed: %s\n", result.error().display().c_str());
      return 1;
    }
    // Measures up to the moment `spawn` was called, leaving out whatever `launch_game` does after
    // it.
    launch = std::min(launch, std::chrono::duration<double>(start.started - begin).count());
  }
  // A reference of 100 ms gives a limit of 100 x 1.3 + 50 = 180 ms.
  const double limit = reference * 1.3 + 0.050;
  std::printf("launch preparation, %zu jars, %zu MB: %.1f ms (reference: 16 sha256sum %.1f ms; limit %.1f ms) %s\n",
              jar_count, total_bytes >> 20, launch * 1e3, reference * 1e3, limit * 1e3,
              launch <= limit ? "ok" : "OVER");
  return launch <= limit ? 0 : 1;
}
