// Installation speed on loopback: installs a generated Minecraft version from the fake world
// into a fresh folder, then runs again over the installed folder, and measures beside each
// the reference the targets compare with:
//   - first run: `curl --parallel --parallel-max 16` fetching the same files from the same
//     server (target: within 1.1x of curl alone), and curl followed by 16 `sha1sum`
//     processes checking what it fetched;
//   - second run: the same files hashed by 16 `sha1sum` processes (target: within 1.2x).
// Every measured program runs as a child process, so its wall time, CPU time and peak
// memory are its own and not the fake server's.
//
// Usage: install_bench [small|realistic|throttled] [--keep]   (small is what CI runs)
// throttled is the realistic world with every second file (the first, the runtime's module
// image, among them) sent at 2 MB/s on each connection, as from a slow mirror. The floor with
// 16 connections is their size over 16 x 2 MB/s; target: the first run within 1.11 times the
// floor (18 s for 519 MB, whose floor is 16.2 s).
// --keep holds the server and the work folder until Enter is pressed, and prints how to run
// the installation again over the installed folder (for profiling).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "child_runs.hpp"
#include "common/http_client.hpp"
#include "common/settings.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/fake_mojang.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/install_record.hpp"
#include "minecraft/install_minecraft.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using bench::Measure;
using bench::print;
using bench::Spawner;
using bench::write_text;

// The child: one installation into `root` with the settings of $ORVANE_SETTINGS.
int install_into(const std::string& root, const std::string& version) {
  auto client = common::http_client();
  if (!client) {
    std::cerr << client.error().display() << "\n";
    return 1;
  }
  testing::FakeApp app;
  auto record = install_record::new_install_record(root);
  auto java = minecraft::install_minecraft(*client, version, record, app.app, minecraft::standard_download_context());
  if (!java) {
    std::cerr << "install: " << java.error().display() << "\n";
    return 1;
  }
  return 0;
}

// Bytes a second of a throttled file on one connection.
constexpr double throttle_rate = 2'000'000;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--install-into") == 0) return install_into(argv[2], argv[3]);
  const std::string size = argc > 1 ? argv[1] : "small";
  const bool keep = argc > 2 && std::strcmp(argv[2], "--keep") == 0;
  if ((size != "small" && size != "realistic" && size != "throttled") || (argc > 2 && !keep) || argc > 3) {
    std::cerr << "usage: install_bench [small|realistic|throttled] [--keep]\n";
    return 2;
  }

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Spawner spawner;
  testing::FakeHttpsServer server;
  const auto generation_start = std::chrono::steady_clock::now();
  const testing::FakeMojang world(
      server, size == "small" ? testing::FakeMojangOptions::small() : testing::FakeMojangOptions::realistic());
  const auto& platform = platform::linux_platform();
  const auto files = world.files_for(platform);
  std::uint64_t bytes = 0;
  for (const auto& file : files) bytes += file.size;
  std::printf("install_bench %s: %zu files, %.1f MiB (world generated in %.1f s)\n", size.c_str(), files.size(),
              static_cast<double>(bytes) / 1024.0 / 1024.0,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - generation_start).count());
  double floor_seconds = 0;
  if (size == "throttled") {
    std::uint64_t throttled = 0;
    for (std::size_t i = 0; i < files.size(); i += 2) {
      server.throttle(files[i].url.substr(server.base_url().size()), throttle_rate);
      throttled += files[i].size;
    }
    floor_seconds = static_cast<double>(throttled) / (16.0 * throttle_rate);
    std::printf("  every second file (%.0f MB) sent at %.0f MB/s on each connection: %.1f s at best on 16\n",
                static_cast<double>(throttled) / 1e6, throttle_rate / 1e6, floor_seconds);
  }

  const testing::TempDir work;
  const common::Settings settings = world.point(common::built_in_settings());
  write_text(work / "settings.json", nlohmann::json{{"mojang_version_manifest", settings.mojang_version_manifest},
                                                    {"mojang_launcher_meta", settings.mojang_launcher_meta},
                                                    {"mojang_assets", settings.mojang_assets},
                                                    {"ca_file", settings.ca_file->string()}}
                                         .dump());
  const std::vector<std::string> env = {"ORVANE_SETTINGS=" + (work / "settings.json").string()};
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string install_root = (work / "install").string();
  const std::string& version = world.options().version_id;

  // The reference's inputs: every document and file, and the digests of the files in 16 lists
  // for what curl fetched and 16 for the installed folder.
  std::string curl_config;
  int document = 0;
  for (const auto& url : world.document_urls(platform))
    curl_config += "url = \"" + url + "\"\noutput = \"" +
                   (work / "reference" / "documents" / std::to_string(document++)).string() + "\"\n";
  for (const auto& file : files)
    curl_config += "url = \"" + file.url + "\"\noutput = \"" + (work / "reference" / file.dest).string() + "\"\n";
  write_text(work / "curl.config", curl_config);
  const auto sixteen_hashers = [&](const fs::path& root, const std::string& name) {
    std::vector<std::vector<std::string>> hashers;
    constexpr std::size_t processes = 16;
    for (std::size_t p = 0; p < processes; ++p) {
      std::string part;
      for (std::size_t i = p; i < files.size(); i += processes)
        part += files[i].sha1 + "  " + (root / files[i].dest).string() + "\n";
      const fs::path list = work / (name + "-" + std::to_string(p) + ".sha1");
      write_text(list, part);
      if (!part.empty()) hashers.push_back({"sha1sum", "--quiet", "-c", list.string()});
    }
    return hashers;
  };
  const auto reference_hashers = sixteen_hashers(work / "reference", "reference");
  const auto hashers = sixteen_hashers(install_root, "installed");

  std::printf("first run (nothing installed):\n");
  const Measure first = spawner.run({{self, "--install-into", install_root, version}}, env);
  print("install", first);
  const Measure curl = spawner.run(
      {{"curl", "--parallel", "--parallel-max", "16", "--cacert", settings.ca_file->string(), "--create-dirs", "--fail",
        "--silent", "--show-error", "--no-progress-meter", "--config", (work / "curl.config").string()}});
  print("curl --parallel --parallel-max 16", curl);
  const Measure check = spawner.run(reference_hashers);
  print("16 sha1sum processes over what curl fetched", check);
  Measure reference = curl;
  reference += check;
  print("curl, then 16 sha1sum processes", reference);

  std::printf("second run (everything installed):\n");
  const Measure second = spawner.run({{self, "--install-into", install_root, version}}, env);
  print("install", second);
  const Measure hashing = spawner.run(hashers);
  print("16 sha1sum processes", hashing);

  std::printf(
      "ratios: first run %.2fx curl alone (target <= 1.1), %.2fx curl then hashing; second run %.2fx the hashing "
      "(target <= 1.2)%s\n",
      first.wall / curl.wall, first.wall / reference.wall, second.wall / hashing.wall,
      size == "small" ? "; the targets are for the realistic size, where fixed costs do not dominate" : "");
  if (size == "throttled")
    std::printf("throttled first run: %.1f s, %.2fx the floor of %.1f s (target <= %.1f s, 1.11x)\n", first.wall,
                first.wall / floor_seconds, floor_seconds, floor_seconds * 18.0 / 16.2);
  if (keep) {
    std::printf("kept %s; again: ORVANE_SETTINGS=%s %s --install-into %s %s\n", work.path().c_str(),
                (work / "settings.json").c_str(), self.c_str(), install_root.c_str(), version.c_str());
    std::printf("press Enter to stop the server and remove the folder\n");
    std::fflush(stdout);
    (void)std::getchar();
  }
  return first.ok && second.ok && reference.ok && hashing.ok ? 0 : 1;
}
