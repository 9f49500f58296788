/*
 * Launches a fake Java program through the real launch code and checks what comes out: command
 * line, environment, telemetry, window calls and error texts. The fixture lays out a small
 * installation in a temporary folder, and services() ties the launch code to the fixture's own
 * fields, so a test changes a field, launches, then compares what was gathered. A held game runs
 * until its hold file exists, and a watcher thread ends after its game, so release() has to come
 * before join_watchers(). Callbacks can arrive from several threads, and a mutex covers the lists
 * they fill.
 */
#include "launch/launch_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/settings.hpp"
#include "core/data_folder.hpp"
#include "core/operation_guard.hpp"
#include "core/window_records.hpp"
#include "desktop/tool_windows.hpp"
#include "fakes/accounts_world.hpp"
#include "fakes/fifo.hpp"
#include "fakes/game_process.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/record_store.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using common::Json;
using testing::FakeRequest;
using testing::FakeResponse;
using Calls = std::vector<std::string>;

// Waits of the watcher return at once (after yielding), and are counted.
class YieldingSleeper final : public common::Sleeper {
 public:
  // The duration and the stop token are ignored, so a watcher's polling loop turns without real
  // delay; the yield leaves the processor to the threads it waits for.
  void sleep_for(std::chrono::milliseconds, std::stop_token) override {
    ++waits;
    std::this_thread::yield();
  }
  // Atomic because watchers of several games share this one sleeper.
  std::atomic<int> waits{0};
};

// One queued event as the launch code sent it. The optionals keep an absent detail or pack apart
// from an empty text, and the equality lets a test compare whole lists, so order and number of
// events are checked too.
struct TelemetryEvent {
  std::string event;
  std::optional<std::string> detail;
  std::optional<std::string> pack;
  friend bool operator==(const TelemetryEvent&, const TelemetryEvent&) = default;
};

// The parent profile. Its library and its placeholders are what the expected classpath and player
// name of the first test come from.
constexpr const char* vanilla_profile = R"({
  "mainClass": "net.minecraft.client.main.Main", "assetIndex": {"id": "17"},
  "javaVersion": {"majorVersion": 21},
  "libraries": [{"name": "com.mojang:brigadier:1.2.9", "downloads": {"artifact": {"path": "b.jar"}}}],
  "arguments": {"jvm": ["-cp", "${classpath}"], "game": ["--username", "${auth_player_name}"]}})";
// The child profile: its main class replaces the parent's, while its game arguments are added
// after the parent's.
constexpr const char* loader_profile = R"({
  "inheritsFrom": "1.21.1", "mainClass": "cpw.mods.bootstraplauncher.BootstrapLauncher",
  "arguments": {"game": ["--launchTarget", "forgeclient"]}})";

// Each test starts from a complete installation of pack 1.0.0 whose single mod matches its
// recorded digest, but with nobody signed in, so a test that wants to get past the account check
// calls world.sign_in() first.
class LaunchGame : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME is set before save() asks for the record's path, so that configuration found
  // through this variable stays in the test's folder.
  LaunchGame() {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    java = testing::install_fake_java(root);
    put("versions/1.21.1/1.21.1.json", vanilla_profile);
    put("versions/neoforge-21.1.77/neoforge-21.1.77.json", loader_profile);
    put("mods/a.jar", "mod a");
    record.modpack_version = "1.0.0";
    record.launch = install_record::LaunchInfo{"neoforge-21.1.77", "runtime/bin/java"};
    // The digest is taken from the same text as the file put above. If the two texts drifted
    // apart, the mods gate would refuse the launches of nearly all tests.
    record.files["mods/a.jar"] = {common::sha256_hex("mod a"), install_record::FileCategory::mod};
    save();
    // The hub grants a token by default. Tests that need another answer register the same route
    // again, and the later handler is the one that replies.
    world.server.on("POST", "/v1/attest", [](const FakeRequest&) {
      return FakeResponse{200, R"({"token":"att-1"})", {}};
    });
    // Expected in the game's environment as "4242:" followed by the 64 letters.
    world.fake.app.bridge_endpoint = core::BridgeEndpoint{4242, std::string(64, 'b')};
    // The launcher's own environment already holds three outdated variables. Tests expect them
    // replaced when a new value exists and removed when none does, which a clean environment could
    // not show.
    environment = {
        "PATH=/usr/bin",           "ORVANE_ATTESTATION=stale",        "ORVANE_BRIDGE=stale",
        "ORVANE_PACK_VERSION=0.1", "FAKE_JAVA_DUMP=" + dump.string(), "FAKE_JAVA_HOLD=" + (dir / "end").string()};
  }
  // A game still held is let go and waited for: its hold file goes with the folder.
  ~LaunchGame() override {
    // The release has to come before the joins, since a watcher waits for its game to end. The
    // joins cannot be skipped either: destroying a std::thread that is still joinable terminates
    // the program.
    release();
    for (auto& thread : threads) thread.join();
    // Covers games that have no watcher thread, as when threads_start is false: nothing has waited
    // for their process yet.
    EXPECT_TRUE(testing::wait_until([this] { return !game.is_game_running(); }));
  }

  // Binary mode keeps the bytes exactly as given, so digests and line endings in the tests hold.
  // An existing file is overwritten.
  void put(const fs::path& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  // Changes to `record` reach a launch only once this has written them. ASSERT_TRUE returns from
  // its function, which a constructor does not allow, so the constructor goes through this void
  // method; a failure here leaves save(), not the calling test.
  void save() { ASSERT_TRUE(install_record::save_install_record(*core::install_json_path(), record)); }
  // Lets a held game go on to its end.
  void release() { std::ofstream(dir / "end") << ""; }

  // The lambdas read the fixture's fields when they are called, not when the services are built,
  // so gc, display, environment and the thread switches can still be changed after the commands
  // are registered.
  LaunchServices services() {
    return LaunchServices{
        .windows = desktop::desktop_game_windows(),
        .game = game,
        .launches = launches,
        .handed_tokens = handed,
        .processes = platform::system_process_control(),
        .sleeper = sleeper,
        .wall_clock = common::system_wall_clock(),
        .join_attempt_limit = std::chrono::milliseconds(8000),
        .scan_mods = launch::scan_mods_folder,
        .total_ram_mb = [] { return std::uint64_t{16384}; },
        .command_line_inputs =
            [this] {
              // Platform and processor count are fixed so that the expected flags do not depend on
              // the machine running the tests.
              return launch::CommandLineInputs{
                  .platform = platform::linux_platform(), .gc_override = gc, .processors = 4, .display = display};
            },
        .environment = [this] { return environment; },
        .queue_telemetry_event =
            [this](std::string_view event, std::optional<std::string> detail, std::optional<std::string> pack) {
              // Needed because two launches can run at once, as in
              // TwoLaunchesTogetherStartOneGame.
              const std::lock_guard lock(mutex);
              telemetry.push_back({std::string(event), std::move(detail), std::move(pack)});
            },
        .start_session_sampler =
            [this](const SessionSampling& sampling) {
              const std::lock_guard lock(mutex);
              sampled.push_back(sampling);
            },
        .start_thread =
            [this](std::function<void()> body) {
              // Returning false tells the launch that no watcher runs; the body is dropped.
              if (!threads_start) return false;
              const std::lock_guard lock(mutex);
              // A deferred body still counts as started, so the launch goes on as if its watcher
              // were running.
              if (defer_watchers) {
                deferred.push_back(std::move(body));
              } else {
                threads.emplace_back(std::move(body));
              }
              return true;
            },
    };
  }

  // Runs launch_game through the dispatcher; the error text, or the result's JSON.
  std::string launch(std::uint64_t ram_mb = 4096) {
    // Either launch() or game_launched() can come first in a test, so both register on demand and
    // the flag keeps it to one time.
    if (!registered) register_launch_commands(world.fake.app.commands, services());
    registered = true;
    // Three kinds of payload come back: null for a plain start, a quoted JSON string for a start
    // with a warning, and unquoted text for a refusal.
    return world.run("launch_game", R"({"ramMb":)" + std::to_string(ram_mb) + "}").payload;
  }
  // Not a pure question: asking can also collect a game that has ended, which
  // EachWatcherReportsTheEndOfItsOwnGame relies on. An error payload counts as false.
  bool game_launched() {
    if (!registered) register_launch_commands(world.fake.app.commands, services());
    registered = true;
    return world.run("game_launched").payload == "true";
  }
  // Returns once the watched games have ended, so a held game must be released first or this waits
  // forever. The list is emptied because the destructor joins again, and joining a thread twice
  // throws.
  void join_watchers() {
    for (auto& thread : threads) thread.join();
    threads.clear();
  }

  // Declared first because later members build their paths from it, and so destroyed last, after
  // everything that may still use the folder.
  testing::TempDir dir;
  fs::path root = dir / "game";
  fs::path java;
  fs::path dump = dir / "dump.json";
  install_record::InstallRecord record = install_record::new_install_record(root);
  testing::AccountsWorld world;
  launch::RunningGame game{platform::system_process_control()};
  launch::LastLaunch launches;
  launch::HandedTokens handed;
  YieldingSleeper sleeper;
  // The full environment a launch starts from; a test may add to it or replace it.
  std::vector<std::string> environment;
  std::string gc = "g1";
  launch::DisplayChoices display;
  std::mutex mutex;
  std::vector<TelemetryEvent> telemetry;
  std::vector<SessionSampling> sampled;
  std::vector<std::thread> threads;
  bool threads_start = true;
  // Watchers are kept in `deferred` until the test starts them.
  bool defer_watchers = false;
  // The destructor does not run these, so a test that defers watchers calls them itself.
  std::vector<std::function<void()>> deferred;
  bool registered = false;
};

TEST_F(LaunchGame, StartsTheGameWithItsCommandLineAndEnvironmentAndHidesTheLauncher) {
  world.sign_in();
  // Chat was open when the last game ended: it comes back with this one.
  world.fake.app.shell.windows.update("chat", [](core::Place& place) { place.open = true; });
  EXPECT_EQ(launch(), "null");
  const Json started = testing::read_game_dump(dump);
  ASSERT_FALSE(started.is_null());
  const std::string libraries = (root / "libraries").string();
  // Memory and collector flags come first, then the vanilla JVM arguments, the loader's main
  // class, the vanilla game arguments and the loader's. The classpath ends with the jar of 1.21.1,
  // the inherited version, not with one named after the loader.
  EXPECT_EQ(started["argv"],
            Json(std::vector<std::string>{java.string(), "-Xmx4096M", "-Xms1024M", "-XX:+UnlockExperimentalVMOptions",
                                          "-XX:+UseG1GC", "-XX:G1NewSizePercent=20", "-XX:G1ReservePercent=20",
                                          "-XX:MaxGCPauseMillis=50", "-XX:G1HeapRegionSize=32M", "-cp",
                                          libraries + "/b.jar:" + (root / "versions/1.21.1/1.21.1.jar").string(),
                                          "cpw.mods.bootstraplauncher.BootstrapLauncher", "--username", "Alex_Orvane",
                                          "--launchTarget", "forgeclient"}));
  EXPECT_EQ(started["cwd"], root.string());
  // The comparison is exact, so a stale value kept from the launcher's environment would fail it.
  EXPECT_EQ(started["env"], Json({{"ORVANE_ATTESTATION", "att-1"},
                                  {"ORVANE_BRIDGE", "4242:" + std::string(64, 'b')},
                                  {"ORVANE_PACK_VERSION", "1.0.0"}}));
  EXPECT_EQ(handed.all(), std::vector<std::string>{"att-1"}) << "kept for the support archive's masking";
  // Chat is rebuilt without taking the focus, and the launcher's window is hidden after that.
  EXPECT_EQ(world.fake.host.window_calls(), (Calls{"build chat", "reveal chat nofocus", "hide main"}));
  EXPECT_EQ(telemetry, (std::vector<TelemetryEvent>{{"launch", std::nullopt, "1.0.0"}}));
  const auto attested = world.server.requests_to("/v1/attest");
  ASSERT_EQ(attested.size(), 1u);
  // The report is itself a string of JSON inside the JSON body, so it is compared as text, where
  // key order and spacing count.
  EXPECT_EQ(Json::parse(attested[0].body)["report"],
            R"({"pack":"1.0.0","mods":[{"name":"a.jar","sha256":")" + common::sha256_hex("mod a") + R"("}]})");
  ASSERT_EQ(sampled.size(), 1u);
  EXPECT_EQ(sampled[0].process, started["pid"].get<platform::ProcessId>());
  EXPECT_EQ(sampled[0].ram_mb, 4096u);
  EXPECT_EQ(sampled[0].game_folder, root);
  EXPECT_TRUE(game.child_running(sampled[0].child_number)) << "the sampler follows the launched child";
  ASSERT_TRUE(launches.get());
  EXPECT_EQ(launches.get()->game_folder, root);
  EXPECT_TRUE(game_launched());

  // The first game is still held here, so the running-game slot is taken.
  EXPECT_EQ(launch(), "le jeu est déjà lancé");
  release();
  join_watchers();
  // The list grows over the whole test: the first three calls belong to the start, the last two to
  // the game's end.
  EXPECT_EQ(world.fake.host.window_calls(),
            (Calls{"build chat", "reveal chat nofocus", "hide main", "close chat", "show main"}));
  EXPECT_TRUE(world.fake.host.events().empty()) << "exit code 0 and no report";
  EXPECT_FALSE(game_launched());
  EXPECT_FALSE(game.take_exit_status(1)) << "the watcher took it";
}

// The launcher window's sliders end at 10240 MiB on a machine of 16384 MiB.
TEST_F(LaunchGame, AMemoryOutsideTheSlidersIsRefused) {
  world.sign_in();
  // 2047 and 10241 lie one step outside the range, and the largest 64-bit value has to be refused
  // and printed in full instead of wrapping round to something acceptable.
  for (const std::uint64_t ram :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2047}, std::uint64_t{10241}, ~std::uint64_t{0}})
    EXPECT_EQ(launch(ram),
              "mémoire du jeu refusée : " + std::to_string(ram) + " Mo (de 2048 à 10240 Mo sur cet ordinateur)");
  EXPECT_FALSE(fs::exists(dump));
  EXPECT_TRUE(telemetry.empty());
  // The upper end belongs to the range; WithoutHubPackOrBridgeTheVariablesAreLeftOut starts a game
  // at the lower end, 2048.
  EXPECT_EQ(launch(10240), "null");
  EXPECT_EQ(testing::read_game_dump(dump)["argv"][1], "-Xmx10240M");
}

// An install writing the mods folder once let a game start from half its files.
TEST_F(LaunchGame, AnOperationOnTheInstallationAndALaunchHoldEachOtherBack) {
  world.sign_in();
  {
    // Held until the closing brace, which plays the part of an install still at work.
    const auto install = core::try_begin_operation();
    ASSERT_TRUE(install);
    EXPECT_EQ(launch(), "une opération sur l'installation est déjà en cours");
  }
  EXPECT_FALSE(fs::exists(dump));
  EXPECT_TRUE(telemetry.empty());
  std::atomic<int> operations_refused{0};
  // The attestation request falls in the middle of a launch, so its handler is a handy point to
  // see that the launch holds the guard itself.
  world.server.on("POST", "/v1/attest", [&](const FakeRequest&) {
    if (!core::try_begin_operation()) ++operations_refused;
    return FakeResponse{200, R"({"token":"att-1"})", {}};
  });
  EXPECT_EQ(launch(), "null");
  EXPECT_EQ(operations_refused, 1) << "an operation asked for during the launch";
  // The guard obtained here is a temporary and is given back at the end of the statement.
  EXPECT_TRUE(core::try_begin_operation()) << "given back once the game started";
}

// The page's poll reaped the first game, and a second one started before the first game's
// watcher looked: each watcher still reports its own game's end, once.
TEST_F(LaunchGame, EachWatcherReportsTheEndOfItsOwnGame) {
  world.sign_in();
  // Neither watcher runs by itself, so the test decides which one looks and when.
  defer_watchers = true;
  environment.push_back("FAKE_JAVA_EXIT=3");
  // The hold file exists before the start, so the first game ends at once, with code 3.
  release();
  EXPECT_EQ(launch(), "null");
  // This polling is what collects the first game and frees the slot for the second launch.
  ASSERT_TRUE(testing::wait_until([&] { return !game_launched(); }));
  const fs::path second_end = dir / "second-end";
  // `end` already exists, so the second game needs a hold file of its own to stay alive. The
  // destructor's release() does not write this one; the test has to.
  environment = {"FAKE_JAVA_HOLD=" + second_end.string(), "FAKE_JAVA_EXIT=5"};
  EXPECT_EQ(launch(), "null");
  ASSERT_EQ(deferred.size(), 2u);
  const Calls during_second = world.fake.host.window_calls();

  std::thread first_watcher(deferred[0]);
  EXPECT_TRUE(testing::wait_until([&] { return world.fake.host.events().size() == 1; }))
      << "the first game's end is reported while the second runs";
  // The second game is ended before the join, so a first watcher that wrongly followed it would
  // still return and the test would fail instead of hanging.
  std::ofstream(second_end) << "";
  first_watcher.join();
  EXPECT_EQ(world.fake.host.window_calls(), during_second) << "the second game's session goes on";
  // Run on the test's own thread: when the call returns, the second end has been reported.
  deferred[1]();
  const auto events = world.fake.host.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second, R"({"code":3,"report":null,"summary":[]})");
  EXPECT_EQ(events[1].second, R"({"code":5,"report":null,"summary":[]})");
  EXPECT_EQ(world.fake.host.window_calls().back(), "show main");
}

// A FIFO where the launch reads a file of the installation: the launch reads nothing from it
// and waits for nothing, so the running-game slot is never held for it.
TEST_F(LaunchGame, AFifoInTheInstallationKeepsNothingWaiting) {
  world.sign_in();
  const fs::path profile = root / "versions/1.21.1/1.21.1.json";
  const fs::path toml = root / "config/vozudadezuzud-client.toml";
  std::string result;
  // Opening a FIFO for reading normally blocks until a writer appears, which here would never
  // happen by itself.
  fs::remove(profile);
  testing::make_fifo(profile);
  EXPECT_TRUE(testing::returns_despite_fifo([&] { result = launch(); }, {profile}));
  EXPECT_EQ(result, "io: pas un fichier ordinaire: " + profile.string());
  // The FIFO has to go before put(), which would otherwise open it for writing instead of creating
  // a file.
  fs::remove(profile);
  put("versions/1.21.1/1.21.1.json", vanilla_profile);

  // Unlike the profile, this file is not required: the launch passes over it and the game starts.
  testing::make_fifo(toml);
  EXPECT_TRUE(testing::returns_despite_fifo([&] { result = launch(); }, {toml}));
  EXPECT_EQ(result, "null");
  EXPECT_TRUE(fs::is_fifo(toml));
  EXPECT_TRUE(game_launched());
}

// Three refusals that leave no trace in telemetry, windows or processes: no account, a record
// without launch information, and no record at all. The last two have texts of their own, so an
// incomplete installation is told apart from a missing one.
TEST_F(LaunchGame, RefusalsInOrder) {
  EXPECT_EQ(launch(), "connexion Microsoft requise");
  world.sign_in();
  record.launch.reset();
  save();
  EXPECT_EQ(launch(), "installation incomplète, relancez l'installation");
  fs::remove(*core::install_json_path());
  EXPECT_EQ(launch(), "aucune installation");
  EXPECT_TRUE(telemetry.empty());
  EXPECT_FALSE(fs::exists(dump));
  EXPECT_TRUE(world.fake.host.window_calls().empty());
}

TEST_F(LaunchGame, TheModsGateNamesAlteredThenAddedJars) {
  world.sign_in();
  // Same name, other content: the digest no longer matches the record, so the jar counts as
  // altered and not as added.
  put("mods/a.jar", "changed");
  put("mods/z.jar", "");
  // Written after z.jar but expected before it, as names are sorted. The capital extension still
  // counts as a jar, while notes.txt is not reported.
  put("mods/b.JAR", "");
  put("mods/notes.txt", "");
  EXPECT_EQ(launch(),
            "Lancement bloqué : le dossier mods a été modifié. Fichiers altérés (« Vérifier et réparer ») : a.jar. "
            "Mods ajoutés (« Retirer les mods ajoutés ») : b.JAR, z.jar.");
  // With the recorded content back, the part about altered files disappears and the added jars
  // alone still block.
  put("mods/a.jar", "mod a");
  EXPECT_EQ(launch(),
            "Lancement bloqué : le dossier mods a été modifié. Mods ajoutés (« Retirer les mods ajoutés ») : b.JAR, "
            "z.jar.");
  EXPECT_EQ(telemetry, (std::vector<TelemetryEvent>(2, {"launch_blocked", "mods_modified", "1.0.0"})));
  // The gate comes before the hub: a modified folder is never sent for attestation.
  EXPECT_EQ(world.count("/v1/attest"), 0u);
  // A missing folder gets its own message instead of a list naming a.jar.
  fs::remove_all(root / "mods");
  EXPECT_EQ(launch(), "dossier mods introuvable, relancez l'installation");
}

TEST_F(LaunchGame, WithoutHubPackOrBridgeTheVariablesAreLeftOut) {
  world.sign_in();
  // An unavailable hub lets the game start with a warning, whereas the 403 of the next test stops
  // it.
  world.server.on("POST", "/v1/attest", [](const FakeRequest&) { return FakeResponse{503, "", {}}; });
  record.modpack_version.reset();
  save();
  world.fake.app.bridge_endpoint.reset();
  // The inner quotes belong to the payload: the launch succeeded and its result is a JSON string.
  EXPECT_EQ(launch(2048), R"("Jeu lancé sans attestation (Hub Orvane indisponible (503 Service Unavailable)) : )"
                          R"(certains serveurs Orvane refuseront la connexion.")");
  const Json started = testing::read_game_dump(dump);
  // The three stale variables were removed, not passed on to the game.
  EXPECT_EQ(started["env"], Json::object());
  EXPECT_EQ(started["argv"][1], "-Xmx2048M");
  EXPECT_EQ(telemetry, (std::vector<TelemetryEvent>{{"launch", "no_attestation", std::nullopt}}));
  ASSERT_EQ(sampled.size(), 1u);
  EXPECT_EQ(sampled[0].ram_mb, 2048u);
}

// The hub's reason ends up in the text shown to the player, and its error code in the telemetry
// detail.
TEST_F(LaunchGame, AnAttestationRefusalIsRecordedAndStartsNothing) {
  world.sign_in();
  world.server.on("POST", "/v1/attest", [](const FakeRequest&) {
    return FakeResponse{403, R"({"error":"banned","reason":"triche"})", {}};
  });
  EXPECT_EQ(launch(), "Ce compte est banni d'Orvane Valtrek : triche");
  EXPECT_EQ(telemetry, (std::vector<TelemetryEvent>{{"launch_blocked", "banned", "1.0.0"}}));
  EXPECT_FALSE(fs::exists(dump));
}

TEST_F(LaunchGame, AFailedStartChangesNothing) {
  world.sign_in();
  // Java is the only thing missing, so this shows that the hidden window, the sampler, the watcher
  // and the "launch" event all depend on a successful start, and that the slot is free again after
  // a failure.
  fs::remove(java);
  const std::string shown = launch();
  EXPECT_TRUE(shown.starts_with("io: ")) << shown;
  EXPECT_TRUE(world.fake.host.window_calls().empty());
  EXPECT_FALSE(launches.get());
  EXPECT_TRUE(sampled.empty());
  EXPECT_TRUE(threads.empty());
  EXPECT_TRUE(telemetry.empty());
  EXPECT_FALSE(game_launched());
}

TEST_F(LaunchGame, ACrashBringsTheLauncherBackWithTheReport) {
  world.sign_in();
  environment.push_back("FAKE_JAVA_CRASH=---- Minecraft Crash Report ----\nDescription: Ticking entity\n\nboom\n");
  // Written a little after the start: file times come from a coarser clock than the launch's.
  environment.push_back("FAKE_JAVA_CRASH_DELAY_MS=50");
  environment.push_back("FAKE_JAVA_EXIT=1");
  // Nothing holds the game, so it writes its report after the delay and exits with code 1.
  release();
  EXPECT_EQ(launch(), "null");
  join_watchers();
  const auto events = world.fake.host.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "game-crashed");
  // The summary takes the text after "Description: " and then "boom", the line following the blank
  // one.
  EXPECT_EQ(events[0].second, R"({"code":1,"report":"crash-fake-client.txt","summary":["Ticking entity","boom"]})");
  EXPECT_EQ(world.fake.host.window_calls().back(), "show main");
}

// Without a watcher nobody would bring the launcher back at the end of the game, so it is shown
// again straight after being hidden. The game itself still counts as started.
TEST_F(LaunchGame, AWatcherThatCannotStartShowsTheLauncherAgain) {
  world.sign_in();
  threads_start = false;
  EXPECT_EQ(launch(), "null");
  EXPECT_EQ(world.fake.host.window_calls(), (Calls{"hide main", "show main"}));
}

TEST_F(LaunchGame, TwoLaunchesTogetherStartOneGame) {
  world.sign_in();
  // The fake adds a line to this file per start, which makes a second start visible even if its
  // dump replaced the first.
  environment.push_back("FAKE_JAVA_RECORD=" + (dir / "starts.jsonl").string());
  const LaunchServices shared = services();
  std::array<std::string, 2> results;
  {
    // The jthreads join at the end of this block, so both results are complete before they are
    // read. Each thread writes its own element and needs no lock.
    std::array<std::jthread, 2> launches_together;
    for (std::size_t i = 0; i < 2; ++i)
      launches_together[i] = std::jthread([&, i] {
        auto result = launch_game(world.fake.app, shared, 4096);
        results[i] = result ? *result : result.error().display();
      });
  }
  // Either thread may win, so the results are sorted before comparing.
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::array<std::string, 2>{"le jeu est déjà lancé", "null"}));
  ASSERT_FALSE(testing::read_game_dump(dump).is_null());
  auto starts = common::read_file(dir / "starts.jsonl");
  ASSERT_TRUE(starts);
  EXPECT_EQ(std::count(starts->begin(), starts->end(), '\n'), 1);
}

TEST_F(LaunchGame, AGameOfTheRuntimeFolderIsAdoptedAndBlocksLaunchesWithoutWatcher) {
  world.sign_in();
  // Started directly and not by launch_game, like a game left over from an earlier run of the
  // launcher.
  const auto running =
      platform::system_process_control().spawn({java, {}, root, {"FAKE_JAVA_HOLD=" + (dir / "end").string()}});
  ASSERT_TRUE(running);
  // A fresh child may not show its own executable yet, and adopting too early could miss it.
  ASSERT_TRUE(
      testing::wait_until([&] { return platform::system_process_control().executable_of(*running).has_value(); }));
  adopt_running_game(services());
  EXPECT_TRUE(game_launched());
  EXPECT_EQ(launch(), "le jeu est déjà lancé");
  // An adopted game gets no watcher, which is why its end changes no window.
  EXPECT_TRUE(threads.empty());
  release();
  // An ended child stays in the process table until its parent collects it, and the parent here is
  // the test, so it polls the child itself.
  ASSERT_TRUE(testing::wait_until([&] {
    (void)platform::system_process_control().poll_child(*running);
    return !game_launched();
  }));
  EXPECT_TRUE(world.fake.host.window_calls().empty());
}

// The Java path is part of the launch information, so without it there is no program to recognise
// a running game by.
TEST_F(LaunchGame, AnInstallationWithoutLaunchInformationAdoptsNothing) {
  record.launch.reset();
  save();
  const auto running =
      platform::system_process_control().spawn({java, {}, root, {"FAKE_JAVA_HOLD=" + (dir / "end").string()}});
  ASSERT_TRUE(running);
  adopt_running_game(services());
  EXPECT_FALSE(game_launched());
  release();
  // The game was not adopted, so the destructor does not wait for it; the test has to see it end
  // before the folder goes.
  EXPECT_TRUE(testing::wait_until([&] {
    return platform::system_process_control().poll_child(*running).state != platform::ChildPoll::State::running;
  }));
}

#ifdef TEST_JDK_HOME
// Writes what it received to a relative path, so the file also shows that the JVM was started in
// the game folder.
constexpr const char* test_main_class = R"(package orvane;
import java.lang.management.*;
import java.nio.file.*;
import java.util.*;
public class TestMain {
  public static void main(String[] args) throws Exception {
    List<String> lines = new ArrayList<>();
    lines.add("args=" + String.join(" ", args));
    lines.add("monitor=" + System.getProperty("orvane.monitor"));
    lines.add("opening=" + System.getProperty("orvane.opening"));
    for (GarbageCollectorMXBean gc : ManagementFactory.getGarbageCollectorMXBeans()) lines.add("gc=" + gc.getName());
    lines.add("attestation=" + System.getenv("ORVANE_ATTESTATION"));
    Files.write(Paths.get("jvm-ran.txt"), lines);
  }
}
)";

// Debian's OpenJDK 17 plays the game: a main class compiled here is the client jar's, and the
// launcher's own command line starts it, so every flag and property it writes must be one
// that a real JVM of the vanilla profile's Java release accepts.
TEST_F(LaunchGame, ARealJvmAcceptsTheCommandLineWithEitherCollector) {
  const fs::path jdk = TEST_JDK_HOME;
  put("src/orvane/TestMain.java", test_main_class);
  // The jar is built at the very path where the launch expects the client jar of 1.21.1, so the
  // normal classpath finds TestMain.
  const std::string build = "'" + (jdk / "bin/javac").string() + "' -d '" + (dir / "classes").string() + "' '" +
                            (root / "src/orvane/TestMain.java").string() + "' && '" + (jdk / "bin/jar").string() +
                            "' cf '" + (root / "versions/1.21.1/1.21.1.jar").string() + "' -C '" +
                            (dir / "classes").string() + "' .";
  ASSERT_EQ(std::system(build.c_str()), 0);
  put("versions/1.21.1/1.21.1.json", R"({
    "mainClass": "orvane.TestMain", "assetIndex": {"id": "17"}, "javaVersion": {"majorVersion": 17},
    "arguments": {"jvm": ["-Djava.library.path=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
                          "-cp", "${classpath}"],
                  "game": ["--username", "${auth_player_name}", "--version", "${version_name}"]}})");
  // This child profile adds nothing of its own: main class and arguments come from the parent, yet
  // ${version_name} is still expected to give the child's name.
  put("versions/neoforge-21.1.77/neoforge-21.1.77.json", R"({"inheritsFrom": "1.21.1"})");
  record.launch->java = (jdk / "bin/java").string();
  save();
  world.sign_in();
  // Expected back as the properties orvane.monitor, "-1920,0", and orvane.opening, "simple".
  display = {std::pair{-1920, 0}, true};
  environment = {"PATH=/usr/bin"};
  for (const std::string collector : {"zgc", "g1"}) {
    gc = collector;
    // Removes the previous round's output, which could otherwise pass for this one's.
    fs::remove(root / "jvm-ran.txt");
    ASSERT_EQ(launch(2048), "null") << collector;
    join_watchers();
    auto ran = common::read_file(root / "jvm-ran.txt");
    ASSERT_TRUE(ran) << collector << ": the JVM did not run the main class";
    EXPECT_NE(ran->find("args=--username Alex_Orvane --version neoforge-21.1.77\n"), std::string::npos) << *ran;
    EXPECT_NE(ran->find("monitor=-1920,0\nopening=simple\n"), std::string::npos) << *ran;
    // A JVM exposes several collector beans with longer names, so only the beginning is matched.
    EXPECT_NE(ran->find(collector == "zgc" ? "gc=ZGC" : "gc=G1"), std::string::npos) << *ran;
    EXPECT_NE(ran->find("attestation=att-1"), std::string::npos) << *ran;
  }
  EXPECT_TRUE(world.fake.host.events().empty()) << "both games ended with code 0";
}
#endif

}  // namespace
}  // namespace orvane::launch
