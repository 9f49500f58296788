/*
 * Builds a small or full-sized game distribution out of generated bytes and serves it from the
 * fake server, together with the JSON documents that describe it. The constructor first draws the
 * sizes, then makes each file, and each file is registered on the server and recorded in the lists
 * of expected downloads in the same step, so both sides agree on address, digest and size. The
 * JSON documents are kept as members, and publish() turns them into served text; after a change to
 * one of them, publish() has to run again. files_for() and document_urls() then report what an
 * installation on a given platform should fetch.
 */
#include "fakes/fake_mojang.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/digest.hpp"

namespace orvane::testing {
namespace {

using nlohmann::json;

// Used both by publish(), to serve the catalogue, and by document_urls(), to report it, so the two
// can't drift apart.
constexpr const char* catalogue_path = "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

// A small fast generator: reproducible content and sizes without storing a seed table.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // Unsigned arithmetic wraps modulo 2^64 here, and the sequence relies on it. Changing a
    // constant or a shift changes the content and digest of every generated file.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Log-uniform between `low` and `high` bytes.
  std::uint64_t log_size(double low, double high) {
    // Interpolates between the logarithms, so small sizes come up far more often than with a plain
    // uniform draw: for 10 KB to 2 MB, a unit() of 0.5 gives about 143 KB, not 1 MB. `low` must be
    // above zero.
    return static_cast<std::uint64_t>(std::exp(std::log(low) + unit() * (std::log(high) - std::log(low))));
  }

 private:
  std::uint64_t state_;
};

std::string generate(std::uint64_t seed, std::uint64_t size) {
  std::string bytes(size, '\0');
  SplitMix random(seed);
  std::size_t at = 0;
  // Fills whole 8-byte words first; the bound keeps memcpy inside the string, and a size below 8
  // skips this loop altogether.
  for (; at + 8 <= bytes.size(); at += 8) {
    const std::uint64_t word = random.next();
    std::memcpy(bytes.data() + at, &word, 8);
  }
  // The remaining bytes take the low byte of one draw each. A size of 20 uses two words for 16
  // bytes, then four more draws.
  for (; at < bytes.size(); ++at) bytes[at] = static_cast<char>(random.next());
  return bytes;
}

constexpr double MB = 1024.0 * 1024.0;
constexpr double KB = 1024.0;

// Sizes of one kind of file.
struct Sizes {
  std::uint64_t client = 0;
  // The position in this list decides a file's role: the constructor's name_of() gives index 0 the
  // module image, 1 the virtual machine and 2 the Java launcher, so the order here and the names
  // there must change together.
  std::vector<std::uint64_t> runtime;
  std::vector<std::uint64_t> libraries;
  std::vector<std::uint64_t> assets;
};

// All sizes come from one generator in the order runtime, libraries, assets. Asking for one more
// runtime file therefore shifts the draws of the libraries and assets after it.
Sizes draw_sizes(const FakeMojangOptions& options) {
  SplitMix random(options.seed * 7919 + 17);
  Sizes sizes;
  // A total of zero means tiny files for quick tests: 100 to 399 bytes for runtime files and
  // libraries, 50 to 349 for assets.
  if (options.total_bytes == 0) {
    sizes.client = 600;
    for (std::size_t i = 0; i < options.runtime_files; ++i) sizes.runtime.push_back(100 + random.next() % 300);
    for (std::size_t i = 0; i < options.libraries; ++i) sizes.libraries.push_back(100 + random.next() % 300);
    for (std::size_t i = 0; i < options.assets; ++i) sizes.assets.push_back(50 + random.next() % 300);
    return sizes;
  }
  // Like a real game: a large client jar; a runtime whose module image and virtual machine
  // dominate; a few large native and library jars; assets that are mostly small textures
  // and sounds with some long music tracks.
  sizes.client = static_cast<std::uint64_t>(25 * MB);
  for (std::size_t i = 0; i < options.runtime_files; ++i) {
    if (i == 0)
      sizes.runtime.push_back(static_cast<std::uint64_t>(130 * MB));
    else if (i == 1)
      sizes.runtime.push_back(static_cast<std::uint64_t>(22 * MB));
    else if (i < 10)
      sizes.runtime.push_back(random.log_size(1 * MB, 6 * MB));
    else
      sizes.runtime.push_back(random.log_size(1 * KB, 300 * KB));
  }
  // Indexes 19, 39, 59 and so on are the large jars, so 100 libraries contain five of them.
  for (std::size_t i = 0; i < options.libraries; ++i)
    sizes.libraries.push_back(i % 20 == 19 ? random.log_size(5 * MB, 15 * MB) : random.log_size(10 * KB, 2 * MB));
  for (std::size_t i = 0; i < options.assets; ++i) {
    // One draw picks the class of the asset: 1% long tracks, 22% medium files and the remaining
    // 77% small ones.
    const double pick = random.unit();
    if (pick < 0.01)
      sizes.assets.push_back(random.log_size(2 * MB, 8 * MB));
    else if (pick < 0.23)
      sizes.assets.push_back(random.log_size(20 * KB, 300 * KB));
    else
      sizes.assets.push_back(random.log_size(300, 40 * KB));
  }
  // The assets take up whatever the total leaves.
  std::uint64_t fixed = sizes.client;
  // Counts one runtime although the constructor makes two, since a platform downloads only its
  // own.
  for (auto s : sizes.runtime) fixed += s;
  for (auto s : sizes.libraries) fixed += s;
  std::uint64_t drawn = 0;
  for (auto s : sizes.assets) drawn += s;
  // When the fixed part already reaches the total, or there are no assets, the drawn sizes stay as
  // they are and the total isn't met.
  if (options.total_bytes > fixed && drawn > 0) {
    // With a total of 900 MB, 300 MB fixed and 400 MB drawn, the scale is 1.5 and a 40 KB asset
    // becomes 60 KB. The lower bound of 1 below keeps a strongly shrunk asset from becoming empty.
    const double scale = static_cast<double>(options.total_bytes - fixed) / static_cast<double>(drawn);
    for (auto& s : sizes.assets)
      s = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(static_cast<double>(s) * scale));
  }
  return sizes;
}

// The libraries that exercise the rules, as (name suffix, rules JSON or null, has artifact).
struct LibraryShape {
  const char* name;
  // Null leaves the `rules` member out of the library entry entirely.
  const char* rules;
  // When false, no file is made and the entry has no `downloads`, so the two flags below have no
  // effect.
  bool artifact;
  // The expected outcome of the rules on Windows, stated by hand and not computed from `rules`: it
  // decides whether the file joins the list that files_for() returns. The next flag does the same
  // for Linux.
  bool windows;
  bool linux_wanted;
};
// The first libraries take these shapes in order, so a count below the length of this table leaves
// the last cases out. In "not-osx" the first rule allows every system and the second takes only
// osx away, hence true for both systems.
constexpr LibraryShape rule_cases[] = {
    {"plain", nullptr, true, true, true},
    {"natives-linux", R"([{"action":"allow","os":{"name":"linux"}}])", true, false, true},
    {"natives-windows", R"([{"action":"allow","os":{"name":"windows"}}])", true, true, false},
    {"natives-windows-x86", R"([{"action":"allow","os":{"name":"windows","arch":"x86"}}])", true, false, false},
    {"natives-linux-arm64", R"([{"action":"allow","os":{"name":"linux","arch":"arm64"}}])", true, false, false},
    {"not-osx", R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true, true, true},
    {"no-download", nullptr, false, true, true},
    {"x86_64-only", R"([{"action":"allow","os":{"arch":"amd64"}}])", true, true, true},
};

json artifact(const FakeGameFile& file) { return {{"sha1", file.sha1}, {"size", file.size}, {"url", file.url}}; }

}  // namespace

FakeMojangOptions FakeMojangOptions::small() { return {}; }

// The non-zero total is what switches draw_sizes() to the realistic proportions; the assets are
// then scaled to fill what the other files leave of it.
FakeMojangOptions FakeMojangOptions::realistic() {
  FakeMojangOptions options;
  options.assets = 4000;
  options.libraries = 100;
  options.runtime_files = 350;
  options.total_bytes = 900ULL * 1024 * 1024;
  return options;
}

void FakeMojang::serve_file(const std::string& path, std::string content) {
  // The handler holds a share of the content, so the bytes live as long as the handler does and
  // copying it doesn't copy a large file.
  auto body = std::make_shared<const std::string>(std::move(content));
  server_.on("GET", path, [body](const FakeRequest& request) {
    return ranged_answer(request, 200, *body, "application/octet-stream");
  });
}

FakeMojang::FakeMojang(FakeHttpsServer& server, FakeMojangOptions options)
    : server_(server), options_(std::move(options)) {
  // Reads `options_`, because `options` has been moved from by now.
  const Sizes sizes = draw_sizes(options_);
  // Each generated file takes the next number after this base, so with seed 1 the client jar uses
  // 4294967297. The shift keeps the file seeds of neighbouring option seeds apart.
  std::uint64_t seed = options_.seed << 32;
  // Makes one file, serves it and returns its record. The order of calls determines the content,
  // and a file with `given` content doesn't advance the seed, so supplying one changes the bytes
  // of all files generated after it.
  const auto make = [&](const std::string& path, std::uint64_t size, std::string dest, bool executable,
                        const std::string& given = {}) {
    std::string content = given.empty() ? generate(++seed, size) : given;
    // Given content has its own length, which replaces the drawn size so that the documents
    // describe what is really served.
    size = content.size();
    FakeGameFile file{.url = server_.url(path),
                      .dest = std::move(dest),
                      .sha1 = common::sha1_hex_bytes(content),
                      .size = size,
                      .executable = executable};
    // Must come after the record is built, since the digest is computed from the content that is
    // moved away here.
    serve_file(path, std::move(content));
    return file;
  };
  const std::string& id = options_.version_id;

  // Client jar and libraries.
  const FakeGameFile client =
      make("/v1/objects/client/client.jar", sizes.client, "versions/" + id + "/" + id + ".jar", false);
  client_and_libraries_linux_.push_back(client);
  client_and_libraries_windows_.push_back(client);
  json libraries = json::array();
  for (std::size_t i = 0; i < sizes.libraries.size(); ++i) {
    const bool shaped = i < std::size(rule_cases);
    const LibraryShape shape = shaped ? rule_cases[i] : LibraryShape{"extra", nullptr, true, true, true};
    // Libraries past the table get their index in the name, such as "extra8", which keeps their
    // paths distinct.
    const std::string artifact_name = std::string(shape.name) + (shaped ? "" : std::to_string(i));
    const std::string path = "org/example/" + artifact_name + "/1.0/" + artifact_name + "-1.0.jar";
    json library = {{"name", "org.example:" + artifact_name + ":1.0"}};
    if (shape.rules != nullptr) library["rules"] = json::parse(shape.rules);
    if (shape.artifact) {
      // The path follows the Maven layout and serves three purposes: the address below /maven/,
      // the destination below libraries/ and the artifact's `path`.
      const FakeGameFile file = make("/maven/" + path, sizes.libraries[i], "libraries/" + path, false);
      library["downloads"] = {{"artifact", artifact(file)}};
      library["downloads"]["artifact"]["path"] = path;
      if (shape.windows) client_and_libraries_windows_.push_back(file);
      if (shape.linux_wanted) client_and_libraries_linux_.push_back(file);
    }
    libraries.push_back(std::move(library));
  }
  // The first library listed twice: one job.
  libraries.push_back(libraries.front());

  // Runtimes: the same sizes under each system's names.
  for (const bool windows : {false, true}) {
    json files = json::object();
    std::vector<FakeGameFile>& list = windows ? windows_runtime_files_ : linux_runtime_files_;
    const std::string key = windows ? "windows-x64" : "linux";
    const auto name_of = [&](std::size_t i) -> std::pair<std::string, bool> {
      if (i == 0) return {"lib/modules", false};
      if (i == 1) return {windows ? "bin/server/jvm.dll" : "lib/server/libjvm.so", false};
      if (i == 2) return {windows ? "bin/javaw.exe" : "bin/java", true};
      if (i == 3) return {windows ? "bin/java.exe" : "bin/keytool", true};
      if (i == 4) return {windows ? "bin/java.dll" : "lib/libjava.so", false};
      return {"lib/part" + std::to_string(i) + (windows ? ".dll" : ".so"), false};
    };
    for (const char* folder : {"bin", "lib", "legal", "legal/java.base"}) files[folder] = {{"type", "directory"}};
    if (!windows) files["lib/server"] = {{"type", "directory"}};
    for (std::size_t i = 0; i < sizes.runtime.size(); ++i) {
      const auto [name, executable] = name_of(i);
      // Only the Linux launcher can carry the caller's program; when `linux_java` is empty, it
      // gets generated bytes like the other files.
      const bool real_java = !windows && name == "bin/java";
      // The manifest below keeps the executable flag on Windows too, but the expected file has it
      // only on Linux.
      const FakeGameFile file = make("/runtime/" + key + "/" + std::to_string(i), sizes.runtime[i],
                                     "runtime/" + options_.component + "/" + name, executable && !windows,
                                     real_java ? options_.linux_java : std::string());
      list.push_back(file);
      files[name] = {
          {"type", "file"},
          {"executable", executable},
          {"downloads",
           {{"lzma", {{"sha1", "0000"}, {"size", 1}, {"url", server_.url("/unused.lzma")}}}, {"raw", artifact(file)}}}};
    }
    // Links appear in the manifest but not in the expected files. The second one has no target, so
    // a reader meets both forms.
    files["legal/java.base/LICENSE"] = {{"type", "link"}, {"target", "../java.desktop/LICENSE"}};
    files["legal/java.base/NOTICE"] = {{"type", "link"}};
    (windows ? windows_runtime : linux_runtime) = {{"files", std::move(files)}};
  }

  // Assets; the first object is listed under a second name too.
  json objects = json::object();
  for (std::size_t i = 0; i < sizes.assets.size(); ++i) {
    std::string content = generate(++seed, sizes.assets[i]);
    const std::string hash = common::sha1_hex_bytes(content);
    // Assets are addressed by their digest: one starting with "ab" lies under /res/ab/, which
    // matches the `mojang_assets` address set by point().
    const std::string path = "/res/" + hash.substr(0, 2) + "/" + hash;
    asset_files_.push_back({.url = server_.url(path),
                            .dest = "assets/objects/" + hash.substr(0, 2) + "/" + hash,
                            .sha1 = hash,
                            .size = sizes.assets[i],
                            .executable = false});
    serve_file(path, std::move(content));
    objects["minecraft/sounds/thing" + std::to_string(i) + ".ogg"] = {{"hash", hash}, {"size", sizes.assets[i]}};
    // The alias adds a name but no entry in `asset_files_`, so the object is expected to be
    // downloaded once.
    if (i == 0) objects["icons/alias.png"] = {{"hash", hash}, {"size", sizes.assets[i]}};
  }
  asset_index = {{"objects", std::move(objects)}};

  // The asset index's `sha1` is left empty here because publish() fills it in.
  version_file = {
      {"id", id},
      {"type", "release"},
      {"mainClass", "net.minecraft.client.main.Main"},
      {"arguments",
       {{"game", json::array({"--username", "${auth_player_name}"})}, {"jvm", json::array({"-cp", "${classpath}"})}}},
      {"assetIndex",
       {{"id", options_.asset_index_id}, {"sha1", ""}, {"size", 0}, {"totalSize", 0}, {"url", asset_index_url()}}},
      {"downloads",
       {{"client", artifact(client)}, {"server", {{"sha1", "00"}, {"size", 1}, {"url", server_.url("/server.jar")}}}}},
      {"javaVersion", {{"component", options_.component}, {"majorVersion", 21}}},
      {"libraries", std::move(libraries)},
  };
  version_list = {
      {"latest", {{"release", id}, {"snapshot", id}}},
      {"versions",
       json::array({{{"id", id + "-rc1"}, {"type", "snapshot"}, {"url", server_.url("/v1/packages/vf/rc.json")}},
                    {{"id", id}, {"type", "release"}, {"url", version_file_url()}},
                    {{"id", "1.20.4"}, {"type", "release"}, {"url", server_.url("/v1/packages/vf/old.json")}}})}};
  const auto entry = [&](std::string_view key) {
    return json::array({{{"manifest", {{"sha1", "00"}, {"size", 1}, {"url", runtime_manifest_url(key)}}},
                         {"version", {{"name", "21.0.3"}}}}});
  };
  // Besides the two usable entries, the catalogue holds an empty system, an empty component and a
  // system whose component has no builds.
  catalogue = {{"gamecore", json::object()},
               {"linux", {{options_.component, entry("linux")}, {"java-runtime-alpha", json::array()}}},
               {"mac-os", {{options_.component, json::array()}}},
               {"windows-x64", {{options_.component, entry("windows-x64")}}}};
  publish();
}

void FakeMojang::publish() {
  const std::string index_text = asset_index.dump();
  // The same text is hashed and served, and the digest has to be in place before the version file
  // is written out below. A digest set by hand in `version_file` is overwritten by this line.
  version_file["assetIndex"]["sha1"] = common::sha1_hex_bytes(index_text);
  server_.serve("/mc/game/version_manifest_v2.json", 200, version_list.dump(), "application/json");
  server_.serve(catalogue_path, 200, catalogue.dump(), "application/json");
  server_.serve("/v1/packages/vf/" + options_.version_id + ".json", 200, version_file.dump(2), "application/json");
  server_.serve("/v1/packages/rt/linux/manifest.json", 200, linux_runtime.dump(), "application/json");
  server_.serve("/v1/packages/rt/windows-x64/manifest.json", 200, windows_runtime.dump(), "application/json");
  server_.serve("/v1/packages/ai/" + options_.asset_index_id + ".json", 200, index_text, "application/json");
}

std::string FakeMojang::version_file_url() const {
  return server_.url("/v1/packages/vf/" + options_.version_id + ".json");
}

// Only "linux" and "windows-x64" have a manifest published at this address.
std::string FakeMojang::runtime_manifest_url(std::string_view runtime_key) const {
  return server_.url("/v1/packages/rt/" + std::string(runtime_key) + "/manifest.json");
}

std::string FakeMojang::asset_index_url() const {
  return server_.url("/v1/packages/ai/" + options_.asset_index_id + ".json");
}

// Takes the settings by value and changes only these four members, so the caller's other choices
// are kept.
common::Settings FakeMojang::point(common::Settings settings) const {
  settings.mojang_version_manifest = server_.base_url();
  settings.mojang_launcher_meta = server_.base_url();
  settings.mojang_assets = server_.url("/res");
  settings.ca_file = TestCa::shared().ca_file();
  return settings;
}

// Any key other than "windows-x64" gets the Linux lists. The order is runtime, client jar,
// libraries, assets, and the library listed twice in the version file appears once.
std::vector<FakeGameFile> FakeMojang::files_for(const platform::Platform& platform) const {
  const bool windows = platform.runtime_key == "windows-x64";
  std::vector<FakeGameFile> files = windows ? windows_runtime_files_ : linux_runtime_files_;
  const auto& libraries = windows ? client_and_libraries_windows_ : client_and_libraries_linux_;
  files.insert(files.end(), libraries.begin(), libraries.end());
  files.insert(files.end(), asset_files_.begin(), asset_files_.end());
  return files;
}

std::vector<std::string> FakeMojang::document_urls(const platform::Platform& platform) const {
  // Unlike files_for(), this puts the platform's key into the address as it is, without falling
  // back to Linux.
  return {server_.url("/mc/game/version_manifest_v2.json"), version_file_url(), server_.url(catalogue_path),
          runtime_manifest_url(platform.runtime_key), asset_index_url()};
}

}  // namespace orvane::testing
