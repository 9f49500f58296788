/*
 * Drives the installation commands end to end against a fake server and a fake Java, then inspects
 * the files, the saved record, the requests, the events and the telemetry. A test normally accepts
 * the legal terms, publishes a manifest and installs; an update or a repair then works from the
 * record left by that first run. The record carries the state between runs: its root decides where
 * later runs work, and its version is set only once a run has succeeded. Fakes for sleeping,
 * opening folders and the running game let tests check waits and refusals directly.
 */
#include "installation/install_commands.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "core/operation_guard.hpp"
#include "install_record/record_store.hpp"
#include "installation/folder_argument.hpp"
#include "installation/install_run.hpp"
#include "legal/legal.hpp"
#include "minecraft/download_job.hpp"
#include "unit/installation/install_fixture.hpp"

namespace orvane::installation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using install_record::FileCategory;

using InstallCommands = InstallFixture;

TEST_F(InstallCommands, WithoutLegalAcceptanceNothingIsRequestedOrWritten) {
  publish("1.0.0", {world.cdn_file("mods/a.jar", "a")});
  fs::create_directories(data / "VozudaDezuzud");
  // The order matters: the first turn runs without legal.json, the second writes an unparsable
  // one. Both must count as not accepted.
  for (const std::string legal : {"<absent>", "{not json"}) {
    if (legal != "<absent>") std::ofstream(data / "VozudaDezuzud" / "legal.json") << legal;
    const auto outcome = install(games / "game");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.payload, legal_required_text);
  }
  // The refusal has to come before the manifest is asked for, so even that request would be a
  // failure here.
  EXPECT_TRUE(world.server.requests().empty());
  EXPECT_FALSE(fs::exists(data / "VozudaDezuzud" / "install.json"));
  EXPECT_FALSE(fs::exists(games / "game"));
  EXPECT_TRUE(telemetry.events.empty());
}

TEST_F(InstallCommands, FreshInstallRecordsEverythingAndASecondRunDownloadsNothing) {
  accept();
  const auto mod = world.cdn_file("mods/a.jar", "mod a");
  const auto config = world.cdn_file("config/a.toml", "x = 1", "config");
  const auto mod_b = world.cdn_file("mods/B.jar", "mod b");
  publish("1.0.0", {mod, config, mod_b});
  const fs::path root = games / "game";

  const auto outcome = install(root);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_EQ(outcome.payload, R"("1.0.0")");

  const auto saved = record();
  EXPECT_EQ(saved.root, root);
  EXPECT_EQ(saved.modpack_version, "1.0.0");
  // The marker and launcher_profiles.json are recorded with an empty digest and the loader
  // category, while downloaded files carry their manifest digest. The map sorts by bytes, so
  // "mods/B.jar" comes before "mods/a.jar".
  const std::map<std::string, install_record::Entry, std::less<>> files{
      {".orvane-install", {"", FileCategory::loader}},        {"config/a.toml", {config.sha256, FileCategory::config}},
      {"launcher_profiles.json", {"", FileCategory::loader}}, {"mods/B.jar", {mod_b.sha256, FileCategory::mod}},
      {"mods/a.jar", {mod.sha256, FileCategory::mod}},
  };
  EXPECT_EQ(saved.files, files);
  EXPECT_EQ(saved.owned_dirs, (std::vector<std::string>{"runtime", "libraries", "assets", "versions", "natives", "logs",
                                                        "crash-reports", "debug", "installer"}));
  ASSERT_TRUE(saved.launch);
  EXPECT_EQ(saved.launch->version_id, "neoforge-21.1.77");
  // The Java path is recorded relative to the root, while the installer call checked below uses
  // the full path.
  EXPECT_EQ(saved.launch->java, "runtime/java-runtime-delta/bin/java");
  EXPECT_EQ(text_of(root / ".orvane-install"), "Dossier gere par Orvane Valtrek Launcher\n");
  EXPECT_EQ(text_of(root / "launcher_profiles.json"), R"({"profiles":{},"version":3})");
  EXPECT_EQ(text_of(root / "mods/a.jar"), "mod a");
  EXPECT_EQ(text_of(root / "installer/neoforge-21.1.77-installer.jar"), world.installer_jar);

  // Parsing the whole file as one JSON value also shows that Java ran once: a second line would
  // make the text invalid.
  const auto java_calls = common::Json::parse(text_of(data / "java-calls.jsonl"));
  const fs::path java = root / "runtime/java-runtime-delta/bin/java";
  EXPECT_EQ(java_calls.at("argv"),
            common::Json::array({java.string(), "-jar", (root / "installer/neoforge-21.1.77-installer.jar").string(),
                                 "--installClient", root.string()}));
  EXPECT_EQ(java_calls.at("cwd"), (root / "installer").string());

  const auto events = pack_events();
  // One event for the loader, one for each of the three files and a closing one with an empty name
  // make five.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events.front(), R"({"file":"NeoForge","done":0,"total":1})");
  EXPECT_EQ(events.back(), R"({"file":"","done":3,"total":3})");
  // The counter must rise one by one, but the test leaves open which file finishes at which step.
  for (std::size_t i = 1; i <= 3; ++i)
    EXPECT_NE(events[i].find(R"("done":)" + std::to_string(i) + R"(,"total":3})"), std::string::npos) << events[i];
  EXPECT_EQ(telemetry.events, (std::vector<std::string>{"install_ok|-|1.0.0"}));

  // Again: the loader is kept, nothing is fetched from the mod host, the final event is 0/0.
  const auto cdn_before = world.cdn_requests();
  const auto installer_before = world.server.requests_to(world.installer_path()).size();
  // A second app shares the services and so the data folder, which makes it act like a restart:
  // what it knows of the installation comes from the saved record.
  testing::FakeApp second;
  register_install_commands(second.app.commands, services);
  auto again = second.call("install_or_update", R"({"installDir":"/elsewhere","version":null})");
  // The command leaves its work in the task queue, so the outcome can be read only after the queue
  // has run.
  second.tasks.run_all();
  ASSERT_TRUE(again->outcome.ok) << again->outcome.payload;
  EXPECT_EQ(world.cdn_requests(), cdn_before);
  EXPECT_EQ(world.server.requests_to(world.installer_path()).size(), installer_before);
  const auto second_events = second.host.events();
  ASSERT_FALSE(second_events.empty());
  EXPECT_EQ(second_events.back().second, R"({"file":"","done":0,"total":0})");
  EXPECT_EQ(record(), saved) << "the recorded root is kept, whatever folder is asked";
}

TEST_F(InstallCommands, TwoEntriesForOneDestinationCountOnceAndAreFetchedOnce) {
  accept();
  // The three spellings are the same text, a doubled slash and a "." component. Each of them names
  // mods/a.jar once joined to the root.
  for (const char* second : {"mods/a.jar", "mods//a.jar", "mods/./a.jar"}) {
    const testing::TempDir place;
    const auto first = world.cdn_file("mods/a.jar", "first");
    // The second entry has other content and comes from another host, so the file's text tells
    // which entry was used: the first one wins.
    publish("1.0.0", {first, world.hub.host_file(second, "second")});
    ASSERT_TRUE(install(place / "game").ok) << second;
    const auto events = pack_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), R"({"file":"","done":1,"total":1})") << second;
    EXPECT_EQ(text_of(place / "game/mods/a.jar"), "first");

    // Requests are summed over both places the file could come from, so a fetch of the second
    // entry would be noticed too.
    const auto fetched = [&] {
      return world.cdn_requests() + world.server.requests_to("/files/" + std::string(second)).size();
    };
    const auto before = fetched();
    ASSERT_TRUE(install(place / "game").ok) << second;
    EXPECT_EQ(fetched(), before) << second;
    EXPECT_EQ(text_of(place / "game/mods/a.jar"), "first");
    EXPECT_EQ(record().files.at("mods/a.jar").sha256, first.sha256);
    // Without this the next turn would keep the recorded root, which lies in this turn's temporary
    // folder, instead of installing into its own.
    fs::remove(data / "VozudaDezuzud" / "install.json");
  }
}

TEST_F(InstallCommands, AnUpdateRemovesOnlyWhatItInstalled) {
  accept();
  publish("1.0.0", {world.cdn_file("mods/old.jar", "old"), world.cdn_file("config/old.toml", "x", "config"),
                    world.cdn_file("shaderpacks/old.zip", "old")});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  // The two ".disabled" files are treated differently on update. The one beside a mod counts as
  // the launcher's switched-off copy and goes with the mod; the one beside a config file belongs
  // to the player and stays.
  std::ofstream(root / "mods/old.jar.disabled") << "the launcher's copy";
  std::ofstream(root / "config/old.toml.disabled") << "mine";
  const testing::TempDir outside;
  std::ofstream(outside / "old.zip") << "outside";
  // The installed folder is swapped for a link to a folder outside the root that holds a file of
  // the same name. Removing shaderpacks/old.zip by its path alone would follow the link and delete
  // the outside file.
  fs::remove_all(root / "shaderpacks");
  fs::create_directory_symlink(outside.path(), root / "shaderpacks");

  publish("1.1.0", {world.cdn_file("mods/new.jar", "new")});
  ASSERT_TRUE(install(root).ok);
  EXPECT_FALSE(fs::exists(root / "mods/old.jar"));
  EXPECT_FALSE(fs::exists(root / "mods/old.jar.disabled"));
  EXPECT_FALSE(fs::exists(root / "config/old.toml"));
  EXPECT_EQ(text_of(root / "config/old.toml.disabled"), "mine");
  EXPECT_EQ(text_of(outside / "old.zip"), "outside");
  const auto saved = record();
  // The entries leave the record in all three cases, even for old.zip, whose file behind the link
  // was left alone.
  for (const char* path : {"mods/old.jar", "config/old.toml", "shaderpacks/old.zip"})
    EXPECT_FALSE(saved.files.contains(path)) << path;
}

// Repair compares files on disk with their recorded digests. Config files are left out because
// players are expected to edit them, but a "user_data" file such as saves/notes.txt is restored,
// which overwrites the player's text.
TEST_F(InstallCommands, RepairFetchesOnlyAlteredNonConfigFiles) {
  accept();
  publish("1.0.0", {world.cdn_file("mods/a.jar", "mod a"), world.cdn_file("config/a.toml", "x = 1", "config"),
                    world.cdn_file("saves/notes.txt", "notes", "user_data")});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  std::ofstream(root / "mods/a.jar") << "edited";
  std::ofstream(root / "config/a.toml") << "x = 2";
  std::ofstream(root / "saves/notes.txt") << "mine";

  const auto repaired = call("repair", "{}");
  ASSERT_TRUE(repaired.ok) << repaired.payload;
  // The payload lists the repaired paths, so the interface can tell what was replaced; the edited
  // config file is missing from it.
  EXPECT_EQ(repaired.payload, R"(["mods/a.jar","saves/notes.txt"])");
  EXPECT_EQ(text_of(root / "mods/a.jar"), "mod a");
  EXPECT_EQ(text_of(root / "saves/notes.txt"), "notes");
  EXPECT_EQ(text_of(root / "config/a.toml"), "x = 2");

  const auto cdn_before = world.cdn_requests();
  const auto again = call("repair", "{}");
  // With nothing altered the list is empty and no file is fetched, yet the run still sends its own
  // repair event.
  EXPECT_EQ(again.payload, "[]");
  EXPECT_EQ(world.cdn_requests(), cdn_before);
  EXPECT_EQ(telemetry.events, (std::vector<std::string>{"install_ok|-|1.0.0", "repair|-|1.0.0", "repair|-|1.0.0"}));
}

TEST_F(InstallCommands, AFileThatNeverVerifiesFailsAfterThreeAttemptsAndTheOthersAreKept) {
  accept();
  auto bad = world.cdn_file("mods/bad.jar", "served bytes");
  // The digest belongs to other content, so each download completes but fails its check. That sets
  // this case apart from a network error.
  bad.sha256 = common::sha256_hex("other bytes");
  std::vector<testing::FakePackFile> files;
  for (int i = 0; i < 6; ++i) files.push_back(world.cdn_file("mods/m" + std::to_string(i) + ".jar", std::to_string(i)));
  // At index 2 the bad file has good ones before and after it, which shows that its failure does
  // not stop those that follow.
  files.insert(files.begin() + 2, bad);
  publish("1.0.0", files);
  const fs::path root = games / "game";

  const auto outcome = install(root);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.payload, "hash invalide pour mods/bad.jar");
  EXPECT_EQ(world.server.requests_to("/cdn/mods/bad.jar").size(), 3u);
  // Three attempts have two pauses between them, 1.5 and then 4.5 seconds, and none after the
  // last. The fake sleeper notes the waits, so the test does not spend that time.
  EXPECT_EQ(sleeper.waits(), (std::vector<std::chrono::milliseconds>{1500ms, 4500ms}));
  EXPECT_FALSE(fs::exists(root / "mods/bad.jar"));
  EXPECT_FALSE(fs::exists(root / "mods/bad.jar.part"));
  const auto saved = record();
  // A record without a version marks an unfinished installation. The six good files are recorded
  // all the same, so a later run need not fetch them again.
  EXPECT_FALSE(saved.modpack_version);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(saved.files.contains("mods/m" + std::to_string(i) + ".jar")) << i;
  EXPECT_EQ(telemetry.events, (std::vector<std::string>{"install_error|hash|-"}));
}

TEST_F(InstallCommands, PartFilesResumeAndTheEdgeFallsBackToTheMediaHost) {
  accept();
  const std::string big(5000, 'z');
  const std::string other(3000, 'o');
  const std::string whole(2000, 'w');
  const std::string stale(2000, 's');
  // The five files cover the resume paths: a partial .part, a server that ignores ranges, a
  // complete .part, a .part of the right length with wrong bytes, and a file missing on the edge
  // host.
  publish("1.0.0", {world.cdn_file("mods/resume.jar", big), world.cdn_file("mods/full.jar", other),
                    world.cdn_file("mods/whole.jar", whole), world.cdn_file("mods/stale.jar", whole + "x"),
                    world.cdn_file("mods/media.jar", "from media")});
  world.ignore_range("mods/full.jar");
  world.missing_on_edge("mods/media.jar");
  const fs::path root = games / "game";
  fs::create_directories(root / "mods");
  // With the marker the folder counts as the launcher's own. Otherwise the .part files below would
  // make it a foreign, non-empty folder and the installation would go into a subfolder.
  std::ofstream(root / install_marker_name) << install_marker_text;
  std::ofstream(root / "mods/resume.jar.part") << big.substr(0, 1000);
  // The server answers this file with the whole body, so the download has to replace the old
  // bytes. Appending would leave the garbage in front of the content.
  std::ofstream(root / "mods/full.jar.part") << "garbage that a 200 answer replaces";
  std::ofstream(root / "mods/whole.jar.part") << whole;
  // Both texts are 2,001 bytes long, so the resume request starts at the end of the file and gets
  // a 416. Only the digest shows that the bytes are wrong.
  std::ofstream(root / "mods/stale.jar.part") << stale + "y";

  const auto outcome = install(root);
  ASSERT_TRUE(outcome.ok) << outcome.payload;
  EXPECT_TRUE(text_of(root / "mods/resume.jar") == big);
  EXPECT_TRUE(text_of(root / "mods/full.jar") == other);
  EXPECT_TRUE(text_of(root / "mods/whole.jar") == whole);
  EXPECT_TRUE(text_of(root / "mods/stale.jar") == whole + "x");
  EXPECT_EQ(text_of(root / "mods/media.jar"), "from media");

  const auto resume = world.server.requests_to("/cdn/mods/resume.jar");
  ASSERT_EQ(resume.size(), 1u);
  // The .part holds the first 1,000 of 5,000 bytes, offsets 0 to 999, so the request continues at
  // offset 1000.
  EXPECT_EQ(resume[0].header("Range"), "bytes=1000-");
  EXPECT_EQ(world.server.requests_to("/cdn/mods/whole.jar").size(), 1u) << "a 416 with a whole .part is final";
  const auto stale_requests = world.server.requests_to("/cdn/mods/stale.jar");
  ASSERT_EQ(stale_requests.size(), 2u);
  EXPECT_EQ(stale_requests[1].header("Range"), "") << "a bad .part after a 416 is fetched afresh";
  const auto media = world.server.requests_to("/cdn/mods/media.jar");
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].header("Host"), world.edge_host());
  EXPECT_EQ(media[1].header("Host"), world.media_host());
  // Neither the fresh fetch after a 416 nor the change of host counts as a failed attempt, so no
  // retry pause was taken.
  EXPECT_TRUE(sleeper.waits().empty());
  for (const char* name : {"resume", "full", "whole", "stale", "media"})
    EXPECT_FALSE(fs::exists(root / "mods" / (std::string(name) + ".jar.part"))) << name;
}

TEST_F(InstallCommands, UppercaseDigestsVerifyAndAreRecordedInLowercase) {
  accept();
  auto mod = world.cdn_file("mods/a.jar", "a");
  auto config = world.cdn_file("config/a.toml", "x", "config");
  const std::string lowercase = mod.sha256;
  // std::toupper is defined only for values that fit an unsigned char, hence the inner cast. Both
  // digests are changed so that the mod and the config file can be compared on the second run.
  for (auto* file : {&mod, &config})
    for (char& c : file->sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  publish("1.0.0", {mod, config});
  const fs::path root = games / "game";
  ASSERT_TRUE(install(root).ok);
  // The download is accepted although the manifest's digest is in capitals, and the record gets
  // the lowercase form.
  EXPECT_EQ(record().files.at("mods/a.jar").sha256, lowercase);

  // The second run sets the manifest's capitals against the lowercase record as plain text. The
  // mod therefore looks changed and is fetched once more.
  const auto before = world.cdn_requests();
  ASSERT_TRUE(install(root).ok);
  EXPECT_EQ(world.cdn_requests(), before + 1) << "the mod's texts differ, the config file is kept";
}

TEST_F(InstallCommands, ANotFoundFromAnotherHostThanTheEdgeIsNotRetriedElsewhere) {
  accept();
  auto file = world.cdn_file("mods/a.jar", "a");
  file.url = world.server.url("/cdn/mods/none.jar");
  // Both names are nine characters long and lead to the same server. Under "localhost" the address
  // no longer matches the edge host, so the fallback to the media host must not start.
  file.url.replace(file.url.find("127.0.0.1"), 9, "localhost");
  publish("1.0.0", {file});
  const auto outcome = install(games / "game");
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.payload.find("404"), std::string::npos) << outcome.payload;
  // A fallback would have added a request to each attempt; three attempts with one request each
  // show there was none.
  EXPECT_EQ(world.server.requests_to("/cdn/mods/none.jar").size(), 3u) << "one request per attempt";
}

TEST_F(InstallCommands, AFailedInstallerReportsTheTailOfItsOutput) {
  accept();
  publish("1.0.0", {});
  ::setenv("FAKE_JAVA_INSTALLER_LINES", "20", 1);
  ::setenv("FAKE_JAVA_INSTALLER_EXIT", "1", 1);
  ::setenv("FAKE_JAVA_NO_PROFILE", "1", 1);
  auto outcome = install(games / "game");
  EXPECT_EQ(outcome.payload,
            "installation de NeoForge échouée :\nligne 13\nligne 14\nligne 15\nligne 16\nligne 17\nligne 18\nligne 19\n"
            "ligne 20");
  EXPECT_FALSE(record().launch);

  ::setenv("FAKE_JAVA_INSTALLER_EXIT", "0", 1);
  ::setenv("FAKE_JAVA_INSTALLER_LINES", "0", 1);
  // The installer now exits with 0 but, as before, leaves no profile. A zero exit code is not
  // enough to count as installed, and without output the message ends after its heading.
  outcome = install(games / "game");
  EXPECT_EQ(outcome.payload, "installation de NeoForge échouée :\n");
}

TEST_F(InstallCommands, RefusalsBeforeAnyRun) {
  accept();
  publish("1.9.5", {});
  // The stored version is 1.10.0 and the published one 1.9.5. Compared as text 1.9.5 would look
  // newer; compared by numbers it is older and an install without a stated version is refused.
  auto stored = install_record::new_install_record(games / "game");
  stored.modpack_version = "1.10.0";
  ASSERT_TRUE(install_record::save_install_record(data / "VozudaDezuzud" / "install.json", stored));

  EXPECT_EQ(install(games / "game").payload, "version 1.9.5 plus ancienne que celle installée (1.10.0) : refusée");
  game.running = true;
  EXPECT_EQ(install(games / "game").payload, "fermez le jeu avant de modifier l'installation");
  EXPECT_EQ(call("repair", "{}").payload, "fermez le jeu avant de modifier l'installation");
  game.running = false;
  {
    // The test holds the operation lease itself, so both commands find it taken. The braces end
    // its life before the last install, which needs the lease.
    const auto lease = core::try_begin_operation();
    ASSERT_TRUE(lease);
    EXPECT_EQ(install(games / "game").payload, core::operation_busy_text);
    EXPECT_EQ(call("repair", "{}").payload, core::operation_busy_text);
  }
  // These checks come before the final call, which does install: until then no refusal may have
  // touched the folder or the record.
  EXPECT_FALSE(fs::exists(games / "game"));
  EXPECT_EQ(record(), stored);
  EXPECT_EQ(install(games / "game", R"("1.9.5")").payload, R"("1.9.5")") << "a version asked for may be older";
}

TEST_F(InstallCommands, AFolderThatIsNotAPlainAbsolutePathIsRefusedBeforeAnyRequest) {
  accept();
  publish("1.0.0", {world.cdn_file("mods/a.jar", "a")});
  const std::pair<std::string, std::string> cases[] = {
      {"relative/dir", "choisissez un dossier complet (chemin absolu)"},
      {"", "choisissez un dossier complet (chemin absolu)"},
      {(games / "game").string() + "\\u0000rest", control_character_text},
      {(games / "game").string() + "\\nrest", control_character_text},
      {(games / "game").string() + "\\u0085rest", control_character_text},
      {(games / "game").string() + "\\u2028rest", control_character_text},
  };
  for (const auto& [dir, message] : cases) {
    EXPECT_EQ(call("install_or_update", R"({"installDir":")" + dir + R"(","version":null})").payload, message) << dir;
  }
  EXPECT_TRUE(world.server.requests().empty());
  EXPECT_FALSE(fs::exists(games / "game"));
  EXPECT_FALSE(fs::exists(data / "VozudaDezuzud" / "install.json"));
}

TEST_F(InstallCommands, BadInputGivesItsErrorAndChangesNothing) {
  accept();
  const fs::path root = games / "game";
  const fs::path record_path = data / "VozudaDezuzud" / "install.json";

  // A manifest entry aiming outside the root is refused before any download.
  publish("1.0.0", {world.cdn_file("mods/a.jar", "a"), world.cdn_file("/etc/passwd", "x")});
  // The valid mods/a.jar is listed first and still not fetched, so the paths of the whole manifest
  // are checked before downloads start.
  EXPECT_EQ(install(root).payload, "chemin invalide dans le manifest: /etc/passwd");
  EXPECT_EQ(world.cdn_requests(), 0u);

  // A jar that is a folder on disk: its file fails, no ".part" stays, the folder is kept.
  publish("1.0.1", {world.cdn_file("mods/a.jar", "a")});
  // The inner folder makes mods/a.jar a non-empty directory, which a finished download cannot
  // replace by a rename.
  fs::create_directories(root / "mods/a.jar/inner");
  const auto outcome = install(root);
  // rfind with position 0 tests for a prefix: it looks at the start of the text and nowhere else.
  // The rest of the message depends on the system.
  EXPECT_EQ(outcome.payload.rfind("io: ", 0), 0u) << outcome.payload;
  EXPECT_TRUE(fs::is_directory(root / "mods/a.jar/inner"));
  EXPECT_FALSE(fs::exists(root / "mods/a.jar.part"));
  EXPECT_FALSE(record().modpack_version);

  // A torn record is the json error; nothing is fetched or written.
  const auto requests = world.server.requests().size();
  // This cuts the record off in the middle of "files". The install must stop there, since treating
  // the record as absent would overwrite what is known of the existing installation.
  std::ofstream(record_path) << R"({"root":"/x","files":{)";
  EXPECT_EQ(install(root).payload.rfind("json: ", 0), 0u);
  EXPECT_EQ(text_of(record_path), R"({"root":"/x","files":{)");
  EXPECT_EQ(world.server.requests().size(), requests + 1) << "only the manifest";
}

// The steps build on one another: each adds a file or folder to the state left by the one before,
// so their order cannot be changed.
TEST_F(InstallCommands, ANewInstallationNeverTakesOverAForeignFolder) {
  EXPECT_EQ(new_install_root("relative/dir").error().display(), "choisissez un dossier complet (chemin absolu)");
  EXPECT_EQ(*new_install_root(games / "missing"), games / "missing");
  fs::create_directories(games / "empty");
  EXPECT_EQ(*new_install_root(games / "empty"), games / "empty");
  fs::create_directories(games / "used");
  std::ofstream(games / "used/photo.png") << "x";
  // A folder with someone else's files is not used directly; the installation goes into a
  // subfolder with a fixed name.
  EXPECT_EQ(*new_install_root(games / "used"), games / "used/Orvane Valtrek");
  fs::create_directories(games / "used/Orvane Valtrek");
  // Now the subfolder holds a foreign file as well. No further name is tried, and the choice is
  // refused with the subfolder's path in the message.
  std::ofstream(games / "used/Orvane Valtrek/notes.txt") << "x";
  EXPECT_EQ(new_install_root(games / "used").error().display(),
            "le dossier " + (games / "used/Orvane Valtrek").string() + " existe déjà et n'est pas vide");
  std::ofstream(games / "used/Orvane Valtrek" / install_marker_name) << install_marker_text;
  // The marker turns the same non-empty subfolder into one of the launcher's own, so it is
  // accepted despite notes.txt.
  EXPECT_EQ(*new_install_root(games / "used"), games / "used/Orvane Valtrek");
  std::ofstream(games / "used" / install_marker_name) << install_marker_text;
  // The chosen folder itself is looked at first: once it has the marker, it is used directly and
  // the subfolder no longer matters.
  EXPECT_EQ(*new_install_root(games / "used"), games / "used");
}

TEST_F(InstallCommands, StatusVersionsAndFolderOpening) {
  EXPECT_EQ(call("install_status", "{}").payload, "null");
  EXPECT_EQ(call("open_install_dir", "{}").payload, no_install_text);
  auto stored = install_record::new_install_record(games / "game");
  ASSERT_TRUE(install_record::save_install_record(data / "VozudaDezuzud" / "install.json", stored));
  // The record has a root but neither version nor launch data, so the status shows the
  // installation as incomplete. The same call below reports it complete once both are set.
  EXPECT_EQ(call("install_status", "{}").payload,
            R"({"root":")" + (games / "game").string() + R"(","version":null,"complete":false})");
  EXPECT_EQ(call("open_install_dir", "{}").payload, "null");
  opener.refusal = "gio: no such folder";
  EXPECT_EQ(call("open_install_dir", "{}").payload, "gio: no such folder");
  // Two entries for three calls: the call without a record failed before it reached the opener,
  // while the refused one did reach it.
  EXPECT_EQ(opener.opened, (std::vector<fs::path>{games / "game", games / "game"}));
  stored.modpack_version = "1.2.0";
  stored.launch = install_record::LaunchInfo{"neoforge-1", "runtime/java"};
  ASSERT_TRUE(install_record::save_install_record(data / "VozudaDezuzud" / "install.json", stored));
  EXPECT_EQ(call("install_status", "{}").payload,
            R"({"root":")" + (games / "game").string() + R"(","version":"1.2.0","complete":true})");

  // The older version is published first, and the list below still starts with the newer. The
  // notes come back with their markup unchanged, and a version published without notes gets an
  // empty text.
  world.hub.publish(world.manifest("1.0.0", {}), "2026-01-01", "notes <b>");
  world.hub.publish(world.manifest("1.1.0", {}), "2026-02-01");
  EXPECT_EQ(
      call("list_versions", "{}").payload,
      R"([{"version":"1.1.0","date":"2026-02-01","notes":""},{"version":"1.0.0","date":"2026-01-01","notes":"notes <b>"}])");
}

}  // namespace
}  // namespace orvane::installation
