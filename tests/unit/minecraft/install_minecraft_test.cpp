/*
 * Installs a Minecraft version from fake download servers into a temporary folder and checks the
 * files, the requests, the errors and the install record. The fixture points the settings at the
 * fake world; a test edits the world's documents and publishes them, or serves one body over them,
 * and must do so before it calls `install`. An install reads the version list and the version
 * file, stores the latter, then fetches the Java runtime, the libraries with the client jar, and
 * the assets. Folders enter the record only when all of this has worked, so many failure tests end
 * by checking that the record is empty.
 */
#include "minecraft/install_minecraft.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/settings.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/fake_mojang.hpp"
#include "fakes/fake_sleeper.hpp"
#include "fakes/fifo.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::minecraft {
namespace {

namespace fs = std::filesystem;
using platform::linux_platform;
using platform::Platform;
using platform::windows_platform;

// Every test has its own server, folder and record, but the calls to `install` within one test
// share them, so files placed by one call are found by the next.
class InstallMinecraft : public ::testing::Test {
 protected:
  // Runs after the members are built, so the world already has its server's URLs to put into the
  // settings. Each test must set them again because its server is a new one.
  InstallMinecraft() { common::set_settings_for_testing(world.point(common::built_in_settings())); }

  // Gives the path of the installed Java, or the first error. Uses the fixture's record and app,
  // so a test that wants separate events has to call install_minecraft itself.
  common::Result<fs::path> install(const std::string& version, const Platform& platform = linux_platform()) {
    auto client = common::http_client();
    if (!client) return common::fail(client.error());
    DownloadContext downloads = standard_download_context();
    downloads.sleeper = &sleeper;
    downloads.platform = &platform;
    return install_minecraft(*client, version, record, app.app, downloads);
  }

  // Requests for anything but the metadata documents.
  [[nodiscard]] std::size_t file_requests() const {
    // The three prefixes cover the documents, the asset index among them. What remains is runtime
    // files, libraries, the client jar and assets.
    std::size_t count = 0;
    for (const auto& request : server.requests())
      if (!request.path.starts_with("/v1/packages/") && !request.path.starts_with("/mc/") &&
          !request.path.starts_with("/v1/products/"))
        ++count;
    return count;
  }

  [[nodiscard]] std::vector<std::string> event_labels() const {
    std::vector<std::string> labels;
    for (const auto& [event, payload] : app.host.events())
      labels.push_back(common::Json::parse(payload).at("file").get<std::string>() + " " + payload);
    return labels;
  }

  // Compares only the error and the record; callers look at the requests themselves. A failed
  // ASSERT leaves this helper but not the caller's loop.
  void expect_refused_before_downloads(const std::string& message) {
    auto java = install("1.21.1");
    ASSERT_FALSE(java);
    EXPECT_EQ(java.error().display(), message);
    EXPECT_TRUE(record.owned_dirs.empty());
  }

  // Order matters here: `world` is built on `server`, and `record` starts from the path of `root`,
  // so each must come after what it uses.
  testing::FakeHttpsServer server;
  testing::FakeMojang world{server, testing::FakeMojangOptions::small()};
  testing::TempDir root;
  install_record::InstallRecord record = install_record::new_install_record(root.path());
  testing::FakeApp app;
  testing::RecordingSleeper sleeper;
};

TEST_F(InstallMinecraft, InstallsEveryFileOfThePlatformAndAgainFetchesOnlyTheDocuments) {
  for (const Platform* platform : {&linux_platform(), &windows_platform()}) {
    testing::TempDir folder;
    // A record belongs to one folder, so each platform's folder needs a new one.
    record = install_record::new_install_record(folder.path());
    auto java = install("1.21.1", *platform);
    ASSERT_TRUE(java) << java.error().display();
    // The result is the platform's windowed Java, so an install for Windows names its own program
    // even when run elsewhere.
    EXPECT_EQ(*java, folder / "runtime" / "java-runtime-delta" / "bin" / std::string(platform->java_windowed));
    for (const auto& file : world.files_for(*platform)) {
      const auto digest = common::file_digest_hex(folder / file.dest, common::DigestKind::sha1);
      ASSERT_TRUE(digest) << file.dest;
      EXPECT_EQ(*digest, file.sha1) << file.dest;
      struct stat info {};
      ASSERT_EQ(::stat((folder / file.dest).c_str(), &info), 0);
      // Any of the three execute bits counts, which keeps the check independent of the umask.
      EXPECT_EQ((info.st_mode & 0111) != 0, file.executable) << platform->os_name << " " << file.dest;
    }
    // Natives for other processors must be left out on both platforms, and so must this entry of
    // the runtime.
    EXPECT_FALSE(fs::exists(folder / "libraries/org/example/natives-linux-arm64"));
    EXPECT_FALSE(fs::exists(folder / "libraries/org/example/natives-windows-x86"));
    EXPECT_FALSE(fs::exists(folder / "runtime/java-runtime-delta/legal/java.base/LICENSE"));
    EXPECT_EQ(record.owned_dirs, (std::vector<std::string>{"runtime", "libraries", "assets", "versions"}));
    // The version file is stored with an indent of two, not byte for byte as served.
    EXPECT_EQ(*common::read_file(folder / "versions/1.21.1/1.21.1.json"), world.version_file.dump(2));
  }

  // The small world for Linux: 12 runtime files; the client jar and 8 libraries (four of the
  // rule cases and four plain ones); 25 distinct assets.
  const std::vector<std::string> expected_events = {
      R"(Version Minecraft {"file":"Version Minecraft","done":0,"total":1})",
      R"(Java {"file":"Java","done":12,"total":12})",
      R"(Minecraft : bibliothèques {"file":"Minecraft : bibliothèques","done":9,"total":9})",
      R"(Minecraft : ressources {"file":"Minecraft : ressources","done":20,"total":25})",
      R"(Minecraft : ressources {"file":"Minecraft : ressources","done":25,"total":25})",
  };
  testing::FakeApp second;
  record = install_record::new_install_record(root.path());
  // Fills the folder through the fixture's app. The install that is compared goes to `second`, so
  // only its events are read.
  ASSERT_TRUE(install("1.21.1"));
  const auto before = file_requests();
  const auto documents = server.requests().size();
  auto client = common::http_client();
  DownloadContext downloads = standard_download_context();
  downloads.sleeper = &sleeper;
  downloads.platform = &linux_platform();
  ASSERT_TRUE(install_minecraft(*client, "1.21.1", record, second.app, downloads));
  // Every file was found valid, so nothing but documents is requested, yet the progress events are
  // those of a full install.
  EXPECT_EQ(file_requests(), before);
  EXPECT_EQ(server.requests().size() - documents, 4u)
      << "list, version file, catalogue, runtime manifest; the index is kept";
  std::vector<std::string> labels;
  for (const auto& [event, payload] : second.host.events())
    labels.push_back(common::Json::parse(payload).at("file").get<std::string>() + " " + payload);
  EXPECT_EQ(labels, expected_events);
  EXPECT_EQ(record.owned_dirs.size(), 4u) << "owned folders are not added twice";
}

// The id must match as a whole: a prefix, a trailing space or another suffix finds nothing, and
// the error repeats the text as given.
TEST_F(InstallMinecraft, LooksUpTheVersionByExactId) {
  struct Case {
    const char* version;
    const char* error;
  };
  const Case cases[] = {
      {"1.21", "Minecraft 1.21 introuvable chez Mojang"},
      {"1.21.1 ", "Minecraft 1.21.1  introuvable chez Mojang"},
      {"1.21.1-RC1", "Minecraft 1.21.1-RC1 introuvable chez Mojang"},
      {"", "Minecraft  introuvable chez Mojang"},
  };
  for (const auto& c : cases) {
    auto java = install(c.version);
    ASSERT_FALSE(java) << c.version;
    EXPECT_EQ(java.error().display(), c.error);
  }
  EXPECT_EQ(file_requests(), 0u);
  EXPECT_FALSE(fs::exists(root / "versions"));
}

// The folder and both file names come from the `id` inside the version file, not from the version
// asked for, which only picks the entry in the list.
TEST_F(InstallMinecraft, StoresAVersionUnderItsOwnId) {
  world.version_file["id"] = "1.21.1-custom";
  world.publish();
  ASSERT_TRUE(install("1.21.1"));
  EXPECT_TRUE(fs::exists(root / "versions/1.21.1-custom/1.21.1-custom.json"));
  EXPECT_TRUE(fs::exists(root / "versions/1.21.1-custom/1.21.1-custom.jar"));
  EXPECT_FALSE(fs::exists(root / "versions/1.21.1"));
}

TEST_F(InstallMinecraft, RefusesUnsafeRuntimeKeysBeforeAnyDownload) {
  // The explicit length of 9 keeps the NUL inside the key; without it the string would end at
  // "bin/ja".
  const std::string keys[] = {"C:x",     "bin\\java", "/etc/x", "a/../../x", "..", "", std::string("bin/ja\0va", 9),
                              "bin/\x1b"};
  for (const std::string& key : keys) {
    // The entry is a link with no download, which shows that keys are checked whatever their type.
    // One bad key is enough to stop the whole runtime.
    world.linux_runtime["files"][key] = {{"type", "link"}};
    world.publish();
    expect_refused_before_downloads("chemin suspect dans le runtime Java : " + key);
    // Removed again so that the next round holds a single bad key and the error can name only that
    // one.
    world.linux_runtime["files"].erase(key);
  }
  EXPECT_EQ(file_requests(), 0u);
}

// Libraries are checked after the runtime step, so runtime files may already be there, but one bad
// path must stop the whole library batch, valid entries included.
TEST_F(InstallMinecraft, RefusesUnsafeLibraryPathsBeforeAnyOfTheirDownloads) {
  for (const std::string path : {"../x.jar", "a/./b.jar", "/x.jar", "C:/x.jar", "a\\b.jar", "a/\n.jar"}) {
    auto& libraries = world.version_file["libraries"];
    libraries.push_back({{"name", "bad"},
                         {"downloads", {{"artifact", {{"path", path}, {"sha1", "00"}, {"url", server.url("/bad")}}}}}});
    world.publish();
    expect_refused_before_downloads("chemin de bibliothèque refusé : " + path);
    // Drops the entry just added at the end, so that each round tests one path.
    libraries.erase(libraries.size() - 1);
  }
  for (const auto& request : server.requests()) {
    EXPECT_FALSE(request.path.starts_with("/maven/")) << request.path;
    EXPECT_FALSE(request.path.starts_with("/v1/objects/")) << request.path;
  }
  EXPECT_TRUE(fs::exists(root / "versions/1.21.1/1.21.1.json")) << "steps before the libraries stay done";
}

TEST_F(InstallMinecraft, RefusesUnsafeNamesFromTheVersionFile) {
  struct Case {
    std::function<void(nlohmann::json&)> change;
    std::string error;
  };
  const Case cases[] = {
      {[](auto& v) { v["id"] = "../1.21.1"; }, "identifiant de version refusé : ../1.21.1"},
      {[](auto& v) { v["id"] = ".."; }, "identifiant de version refusé : .."},
      {[](auto& v) { v["javaVersion"]["component"] = "a/b"; }, "composant Java refusé : a/b"},
      {[](auto& v) { v["assetIndex"]["id"] = "x:y"; }, "index de ressources refusé : x:y"},
  };
  const nlohmann::json original = world.version_file;
  for (const auto& c : cases) {
    // Each change starts from the untouched document; otherwise the bad id of the first case would
    // hide the later errors.
    world.version_file = original;
    c.change(world.version_file);
    // Put straight at the version file's URL, so the rest of the world stays as it was published.
    server.serve("/v1/packages/vf/1.21.1.json", 200, world.version_file.dump());
    auto java = install("1.21.1");
    ASSERT_FALSE(java);
    EXPECT_EQ(java.error().display(), c.error);
  }
  EXPECT_FALSE(fs::exists(root.path().parent_path() / "1.21.1"));
  EXPECT_TRUE(record.owned_dirs.empty());
}

TEST_F(InstallMinecraft, RefusesAnAssetHashThatIsNotADigest) {
  // Digests become part of the asset's URL and file name, so a value with path segments must be
  // refused.
  world.asset_index["objects"]["bad"] = {{"hash", "../../../../etc/passwd0000000000000000000"}};
  world.publish();
  auto java = install("1.21.1");
  ASSERT_FALSE(java);
  EXPECT_EQ(java.error().display(), "empreinte de ressource refusée : ../../../../etc/passwd0000000000000000000");
  // Not one asset is requested, although the others are valid: all hashes are checked before the
  // batch starts.
  for (const auto& request : server.requests()) EXPECT_FALSE(request.path.starts_with("/res/")) << request.path;
}

// Two kinds of failure: the catalogue offers no runtime, whether by an empty list or a missing
// platform, or the manifest installs but leaves out the Java program itself. The second is noticed
// by looking for the file afterwards.
TEST_F(InstallMinecraft, NeedsARuntimeForThePlatformAndItsJava) {
  struct Case {
    const Platform& platform;
    std::function<void(testing::FakeMojang&)> change;
    std::string error;
  };
  const std::string java_dir = (root / "runtime/java-runtime-delta/bin").string();
  const Case cases[] = {
      {linux_platform(), [](auto& w) { w.catalogue["linux"]["java-runtime-delta"] = nlohmann::json::array(); },
       "runtime Java java-runtime-delta indisponible pour linux"},
      {windows_platform(), [](auto& w) { w.catalogue.erase("windows-x64"); },
       "runtime Java java-runtime-delta indisponible pour windows-x64"},
      {linux_platform(),
       [](auto& w) {
         w.linux_runtime["files"] = {{"bin", {{"type", "directory"}}}, {"bin/x", {{"type", "link"}}}};
       },
       "runtime Java incomplet : " + java_dir + "/java introuvable"},
      {windows_platform(), [](auto& w) { w.windows_runtime["files"].erase("bin/javaw.exe"); },
       "runtime Java incomplet : " + java_dir + "/javaw.exe introuvable"},
  };
  // Copies of the untouched documents, put back before each case because the changes edit the
  // world in place.
  const auto catalogue = world.catalogue;
  const auto linux_runtime = world.linux_runtime;
  const auto windows_runtime = world.windows_runtime;
  for (const auto& c : cases) {
    world.catalogue = catalogue;
    world.linux_runtime = linux_runtime;
    world.windows_runtime = windows_runtime;
    c.change(world);
    world.publish();
    auto java = install("1.21.1", c.platform);
    ASSERT_FALSE(java);
    EXPECT_EQ(java.error().display(), c.error);
  }
  EXPECT_TRUE(record.owned_dirs.empty());
}

// The stored index is kept only if it matches the digest in the version file, so a single added
// space makes it fetched again. An empty `stored` means that no index is there.
TEST_F(InstallMinecraft, KeepsAValidAssetIndexAndRefetchesAnyOther) {
  const fs::path index = root / "assets/indexes/17.json";
  const std::string served = world.asset_index.dump();
  struct Case {
    std::string stored;
    bool fetched;
  };
  // "fifo": a FIFO planted in its place, which must neither hold the install nor stay.
  for (const Case& c : {Case{served, false}, Case{served + " ", true}, Case{"", true}, Case{"fifo", true}}) {
    if (c.stored == "fifo") {
      testing::make_fifo(index);
    } else if (!c.stored.empty()) {
      ASSERT_TRUE(common::write_file_atomic(index, c.stored, {.create_parents = true}));
    }
    const auto before = server.requests_to("/v1/packages/ai/17.json").size();
    bool installed = false;
    // The install runs in a lambda so that the helper can watch for a block on the FIFO; the
    // outcome comes back through `installed`.
    ASSERT_TRUE(testing::returns_despite_fifo([&] { installed = install("1.21.1").has_value(); }, {index}));
    ASSERT_TRUE(installed);
    EXPECT_EQ(server.requests_to("/v1/packages/ai/17.json").size() - before, c.fetched ? 1u : 0u);
    EXPECT_EQ(*common::read_file(index), served);
    fs::remove(index);
  }

  // The added newline breaks the digest that the version file still gives, so the body must be
  // refused and not stored.
  server.serve("/v1/packages/ai/17.json", 200, served + "\n");
  auto java = install("1.21.1");
  ASSERT_FALSE(java);
  EXPECT_EQ(java.error().display(), "SHA-1 invalide : " + world.asset_index_url());
  EXPECT_FALSE(fs::exists(index));
}

// The last case is the only one that gets as far as storing the version file. The cases share one
// folder, so it has to come last, or its file would still be there for the others.
TEST_F(InstallMinecraft, ReportsDocumentsThatDoNotRead) {
  struct Case {
    std::string path;
    std::string body;
    std::string error_start;
    bool version_stored;
  };
  const std::string list_url = server.url("/mc/game/version_manifest_v2.json");
  const Case cases[] = {
      {"/mc/game/version_manifest_v2.json", R"({"versions":[{"id":"1.21.1"}]})",
       "réponse invalide (versions[0]: missing field `url`) : " + list_url, false},
      {"/v1/packages/vf/1.21.1.json", R"({"id":"1.21.1"})", "json: ", false},
      {"/v1/packages/rt/linux/manifest.json", R"({"files":{"bin/java":{"type":"file","downloads":{}}}})",
       "réponse invalide (", true},
  };
  for (const auto& c : cases) {
    // Puts back the document that the case before replaced.
    world.publish();
    server.serve(c.path, 200, c.body);
    auto java = install("1.21.1");
    ASSERT_FALSE(java) << c.path;
    EXPECT_TRUE(java.error().display().starts_with(c.error_start)) << java.error().display();
    EXPECT_EQ(fs::exists(root / "versions/1.21.1/1.21.1.json"), c.version_stored) << c.path;
  }
}

// Steps that were finished stay on disk, which lets a later install find them valid, but the
// record names no folder until the whole install succeeds.
TEST_F(InstallMinecraft, AFailedLibraryLeavesTheRuntimeAndRecordsNoFolder) {
  server.serve("/maven/org/example/plain/1.0/plain-1.0.jar", 200, "not the jar");
  auto java = install("1.21.1");
  ASSERT_FALSE(java);
  EXPECT_TRUE(java.error().display().starts_with("SHA-1 invalide : ")) << java.error().display();
  EXPECT_TRUE(fs::exists(root / "runtime/java-runtime-delta/bin/java"));
  EXPECT_TRUE(fs::exists(root / "versions/1.21.1/1.21.1.json"));
  EXPECT_TRUE(record.owned_dirs.empty());
}

}  // namespace
}  // namespace orvane::minecraft
