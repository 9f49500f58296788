/*
 * Checks how profile files on disk become the full command line that starts the game, and which
 * errors come back when they cannot. Tests write profiles with profile(), then build() combines
 * them with fixed player data and the fixture's inputs, which a test may change before the call.
 * The expected order is memory flags, collector flags, JVM arguments of the profiles, desktop
 * choices, main class and game arguments. The collector choice, its flags and the library key are
 * also tested directly, without files.
 */
#include "launch/java_command.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/test_dirs.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The compact headers flag must stay last: a test below drops the final element to get the flags
// for Java 21.
const Args g1_flags{"-XX:+UnlockExperimentalVMOptions", "-XX:+UseG1GC",
                    "-XX:G1NewSizePercent=20",          "-XX:G1ReservePercent=20",
                    "-XX:MaxGCPauseMillis=50",          "-XX:G1HeapRegionSize=32M",
                    "-XX:+UseCompactObjectHeaders"};

class JavaCommand : public ::testing::Test {
 protected:
  void profile(const std::string& id, const std::string& json) {
    fs::create_directories(dir / "versions" / id);
    // The stream is a temporary that closes here, so the profile is complete on disk when build()
    // reads it.
    std::ofstream(dir / "versions" / id / (id + ".json")) << json;
  }

  common::Result<LaunchCommand> build(std::uint64_t ram_mb = 4096, const std::string& id = "neoforge-21.1.77") {
    return build_launch_command(
        LaunchTarget{dir.path(), id, dir / "runtime/bin/java", ram_mb, {"Alex", "uuid-1", "mc-token"}}, inputs);
  }

  [[nodiscard]] std::string lib(const std::string& relative) const {
    return (dir / "libraries").string() + "/" + relative;
  }

  testing::TempDir dir;
  // Fixed to Windows whatever the host, so rules for windows apply and the classpath is joined
  // with semicolons. Four processors without an override lead to G1, which the tests expect unless
  // they set an override.
  CommandLineInputs inputs{
      .platform = platform::windows_platform(), .gc_override = std::nullopt, .processors = 4, .display = {}};
};

TEST_F(JavaCommand, WorkedExampleOfALoaderProfileOverItsParent) {
  profile("1.21.1", R"({
    "mainClass": "net.minecraft.client.main.Main",
    "assetIndex": {"id": "17"},
    "libraries": [
      {"name": "org.lwjgl:lwjgl:3.3.3", "downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar"}}},
      {"name": "org.lwjgl:lwjgl:3.3.3:natives-windows",
       "downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar"}},
       "rules": [{"action": "allow", "os": {"name": "windows"}}]},
      {"name": "org.lwjgl:lwjgl:3.3.3:natives-linux",
       "downloads": {"artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"}},
       "rules": [{"action": "allow", "os": {"name": "linux"}}]},
      {"name": "com.mojang:brigadier:1.2.9", "downloads": {"artifact": {"path": "com/mojang/brigadier/1.2.9/b.jar"}}}
    ],
    "arguments": {
      "jvm": [{"rules": [{"action": "allow", "os": {"name": "windows"}}], "value": "-XX:HeapDumpPath=x"},
              "-Djava.library.path=${natives_directory}", "-cp", "${classpath}"],
      "game": ["--username", "${auth_player_name}", "--version", "${version_name}", "--assetIndex",
               "${assets_index_name}", "--uuid", "${auth_uuid}", "--accessToken", "${auth_access_token}",
               "--userType", "${user_type}",
               {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"}]
    }
  })");
  profile("neoforge-21.1.77", R"({
    "inheritsFrom": "1.21.1",
    "mainClass": "cpw.mods.bootstraplauncher.BootstrapLauncher",
    "libraries": [
      {"name": "com.mojang:brigadier:1.3.10", "downloads": {"artifact": {"path": "com/mojang/brigadier/1.3.10/b.jar"}}},
      {"name": "net.neoforged:bus:8.0.2", "downloads": {"artifact": {"path": "net/neoforged/bus/8.0.2/bus.jar"}}}
    ],
    "arguments": {"jvm": ["-DlibraryDirectory=${library_directory}"], "game": ["--launchTarget", "forgeclient"]}
  })");

  const auto command = build();
  ASSERT_TRUE(command) << command.error().display();
  // Libraries of the child come first and win by key: its brigadier 1.3.10 displaces 1.2.9. The
  // natives-windows jar has a key of its own and stays beside the plain one, while natives-linux
  // is dropped by its rule. The last entry is the jar of the parent, not of the loader profile.
  const std::string classpath = lib("com/mojang/brigadier/1.3.10/b.jar") + ";" +
                                lib("net/neoforged/bus/8.0.2/bus.jar") + ";" +
                                lib("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar") + ";" +
                                lib("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar") + ";" +
                                (dir / "versions/1.21.1/1.21.1.jar").string();
  Args expected{"-Xmx4096M", "-Xms1024M"};
  expected.insert(expected.end(), g1_flags.begin(), g1_flags.end());
  // The parent's arguments precede the child's, but the main class is the child's. ${version_name}
  // takes the id that was launched, ${user_type} has no known value and stays as written, and the
  // demo flag falls away because its rule names a feature.
  const Args rest{"-XX:HeapDumpPath=x",
                  "-Djava.library.path=" + (dir / "natives/neoforge-21.1.77").string(),
                  "-cp",
                  classpath,
                  "-DlibraryDirectory=" + (dir / "libraries").string(),
                  "cpw.mods.bootstraplauncher.BootstrapLauncher",
                  "--username",
                  "Alex",
                  "--version",
                  "neoforge-21.1.77",
                  "--assetIndex",
                  "17",
                  "--uuid",
                  "uuid-1",
                  "--accessToken",
                  "mc-token",
                  "--userType",
                  "${user_type}",
                  "--launchTarget",
                  "forgeclient"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(command->arguments, expected);
  EXPECT_EQ(command->program, dir / "runtime/bin/java");
  EXPECT_EQ(command->working_folder, dir.path());
  // The build itself creates the natives folder that java.library.path names.
  EXPECT_TRUE(fs::is_directory(dir / "natives/neoforge-21.1.77"));
}

TEST_F(JavaCommand, MemoryFlags) {
  profile("solo", R"({"mainClass": "Main", "assetIndex": {"id": "1"}})");
  // The initial heap is a quarter of the maximum, rounded down, and at least 512: 2051 / 4 gives
  // 512, 2052 / 4 gives 513, and 0 is raised to 512.
  const std::pair<std::uint64_t, const char*> cases[] = {{4096, "-Xms1024M"}, {2048, "-Xms512M"},   {2051, "-Xms512M"},
                                                         {2052, "-Xms513M"},  {10000, "-Xms2500M"}, {0, "-Xms512M"}};
  for (const auto& [ram, initial] : cases) {
    const auto command = build(ram, "solo");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments[0], "-Xmx" + std::to_string(ram) + "M");
    EXPECT_EQ(command->arguments[1], initial) << ram;
  }
}

TEST(CollectorChoice, OverrideThenProcessorsAndMemory) {
  struct Case {
    std::optional<std::string> env;
    std::uint64_t cpus;
    std::uint64_t ram;
    GarbageCollector expected;
  };
  // An override ignores case but is not trimmed, so " zgc" does not select ZGC. An empty one
  // counts as unset: 16 processors and 8192 MB still give ZGC, while 8191 MB or 11 processors give
  // G1.
  const Case cases[] = {
      {std::nullopt, 16, 8192, GarbageCollector::zgc}, {std::nullopt, 16, 8191, GarbageCollector::g1},
      {std::nullopt, 11, 16384, GarbageCollector::g1}, {std::nullopt, 0, 16384, GarbageCollector::g1},
      {"ZGC", 2, 2048, GarbageCollector::zgc},         {"G1", 32, 32768, GarbageCollector::g1},
      {" zgc", 2, 2048, GarbageCollector::g1},         {"", 16, 8192, GarbageCollector::zgc},
      {"shenandoah", 2, 2048, GarbageCollector::g1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose_collector(c.env, c.cpus, c.ram), c.expected) << c.env.value_or("(unset)") << " " << c.cpus;
}

TEST(CollectorChoice, CompactHeadersOnlyForJava24AndNewerOrUnknown) {
  EXPECT_EQ(collector_flags(GarbageCollector::zgc, 21), Args{"-XX:+UseZGC"});
  EXPECT_EQ(collector_flags(GarbageCollector::g1, std::nullopt), g1_flags);
  EXPECT_EQ(collector_flags(GarbageCollector::g1, 24), g1_flags);
  EXPECT_EQ(collector_flags(GarbageCollector::g1, 21), Args(g1_flags.begin(), g1_flags.end() - 1));
}

TEST_F(JavaCommand, TheRuntimeVersionOfTheProfilesDecidesCompactHeaders) {
  profile("1.21.1", R"({"mainClass": "M", "assetIndex": {"id": "1"}, "javaVersion": {"majorVersion": 21}})");
  profile("loader", R"({"inheritsFrom": "1.21.1"})");
  // The loader profile has no javaVersion, so the 21 must come from its parent; if the version
  // were taken as unknown, the flag would be kept.
  const auto command = build(4096, "loader");
  ASSERT_TRUE(command);
  EXPECT_EQ(std::count(command->arguments.begin(), command->arguments.end(), "-XX:+UseCompactObjectHeaders"), 0);
}

TEST(LibraryKey, LeavesTheVersionOut) {
  // Leaving out the third part lets two versions of one library collide, while a classifier keeps
  // its own key. Missing parts become empty, so plain gives plain::.
  EXPECT_EQ(library_key("g:a:1.0"), "g:a:");
  EXPECT_EQ(library_key("g:a:1.0:natives-windows"), "g:a:natives-windows");
  EXPECT_EQ(library_key("g:a:1.0:x:y"), "g:a:x:y");
  EXPECT_EQ(library_key("plain"), "plain::");
  EXPECT_EQ(library_key("g:a"), "g:a:");
}

// The first library with a given key wins, so bare-1 displaces bare-2. An entry that its rules
// reject or that has no path does not claim its key, which is why denied-2 and nopath-2 remain. An
// empty rules list rejects, whereas a missing one accepts.
TEST_F(JavaCommand, LibraryFiltering) {
  profile("solo", R"({"mainClass": "M", "assetIndex": {"id": "1"},
    "arguments": {"jvm": ["${classpath}"]},
    "libraries": [
      {"name": "g:denied:1", "downloads": {"artifact": {"path": "denied-1.jar"}}, "rules": [{"action": "deny"}]},
      {"name": "g:denied:2", "downloads": {"artifact": {"path": "denied-2.jar"}}},
      {"name": "g:empty:1", "downloads": {"artifact": {"path": "empty.jar"}}, "rules": []},
      {"name": "g:nopath:1", "downloads": {}},
      {"name": "g:nopath:2", "downloads": {"artifact": {"path": "nopath-2.jar"}}},
      {"name": "bare", "downloads": {"artifact": {"path": "bare-1.jar"}}},
      {"name": "bare", "downloads": {"artifact": {"path": "bare-2.jar"}}}
    ]})");
  const auto command = build(4096, "solo");
  ASSERT_TRUE(command);
  // Skips the two memory flags and the seven collector flags, so index 9 is the first JVM argument
  // of the profile, here the classpath.
  EXPECT_EQ(command->arguments[2 + g1_flags.size()], lib("denied-2.jar") + ";" + lib("nopath-2.jar") + ";" +
                                                         lib("bare-1.jar") + ";" +
                                                         (dir / "versions/solo/solo.jar").string());
}

TEST_F(JavaCommand, DesktopChoicesComeBeforeTheMainClass) {
  profile("solo",
          R"({"mainClass": "M", "assetIndex": {"id": "1"}, "arguments": {"jvm": ["-Dlast"], "game": ["--g"]}})");
  inputs.display = {std::pair{-1920, 0}, true};
  inputs.gc_override = "zgc";
  const auto command = build(2048, "solo");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->arguments, (Args{"-Xmx2048M", "-Xms512M", "-XX:+UseZGC", "-Dlast", "-Dorvane.monitor=-1920,0",
                                      "-Dorvane.opening=simple", "M", "--g"}));
}

TEST_F(JavaCommand, Failures) {
  profile("no-index", R"({"mainClass": "M"})");
  profile("no-main", R"({"assetIndex": {"id": "1"}})");
  profile("orphan", R"({"inheritsFrom": "missing", "mainClass": "M", "assetIndex": {"id": "1"}})");
  // This profile also lacks a main class and an asset index, yet a json error is expected, so the
  // empty library entry is met first.
  profile("broken", R"({"libraries": [{}]})");
  profile("blocked", R"({"mainClass": "M", "assetIndex": {"id": "1"}})");
  fs::create_directories(dir / "natives");
  // A plain file where the natives folder should go makes creating that folder fail, hence the io
  // error.
  std::ofstream(dir / "natives/blocked") << "a file";
  EXPECT_EQ(build(4096, "no-index").error().display(), "index d'assets introuvable");
  EXPECT_EQ(build(4096, "no-main").error().display(), "classe principale introuvable");
  EXPECT_EQ(build(4096, "orphan").error().kind(), common::CommandError::Kind::io);
  EXPECT_EQ(build(4096, "broken").error().kind(), common::CommandError::Kind::json);
  EXPECT_EQ(build(4096, "blocked").error().kind(), common::CommandError::Kind::io);
  EXPECT_EQ(build(4096, "../x").error().kind(), common::CommandError::Kind::io);
}

TEST_F(JavaCommand, TheGrandparentIsNeverRead) {
  profile("top", R"({"inheritsFrom": "mid"})");
  // Reading absent would fail with an io error, as for orphan above, so success shows that mid's
  // own inheritsFrom is not followed.
  profile("mid", R"({"inheritsFrom": "absent", "mainClass": "M", "assetIndex": {"id": "1"}})");
  const auto command = build(4096, "top");
  ASSERT_TRUE(command) << command.error().display();
  EXPECT_EQ(command->arguments.back(), "M");
}

}  // namespace
}  // namespace orvane::launch
