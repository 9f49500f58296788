// Installation speed on loopback: installs a generated Minecraft version from the fake world
// into a fresh folder, then runs again over the installed folder, and measures beside each
// the reference the targets compare with:
//   - first run: `curl --parallel --parallel-max 16` fetching the same files from the same
//     server, then `sha1sum` checking them (target: within 1.5x);
//   - second run: the same files hashed by 16 `sha1sum` processes (target: within 1.2x).
// Every measured program runs as a child process, so its wall time, CPU time and peak
// memory are its own and not the fake server's.
//
// Usage: install_bench [small|realistic] [--keep]   (small is what CI runs)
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--install-into") == 0) return install_into(argv[2], argv[3]);
  const std::string size = argc > 1 ? argv[1] : "small";
  const bool keep = argc > 2 && std::strcmp(argv[2], "--keep") == 0;
  if ((size != "small" && size != "realistic") || (argc > 2 && !keep) || argc > 3) {
    std::cerr << "usage: install_bench [small|realistic] [--keep]\n";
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

  // The reference's inputs: every document and file, and the digests of the files.
  std::string curl_config;
  std::string sums;
  int document = 0;
  for (const auto& url : world.document_urls(platform))
    curl_config += "url = \"" + url + "\"\noutput = \"" +
                   (work / "reference" / "documents" / std::to_string(document++)).string() + "\"\n";
  for (const auto& file : files) {
    curl_config += "url = \"" + file.url + "\"\noutput = \"" + (work / "reference" / file.dest).string() + "\"\n";
    sums += file.sha1 + "  " + (work / "reference" / file.dest).string() + "\n";
  }
  write_text(work / "curl.config", curl_config);
  write_text(work / "reference.sha1", sums);
  std::vector<std::vector<std::string>> hashers;
  constexpr std::size_t processes = 16;
  for (std::size_t p = 0; p < processes; ++p) {
    std::string part;
    for (std::size_t i = p; i < files.size(); i += processes)
      part += files[i].sha1 + "  " + (fs::path(install_root) / files[i].dest).string() + "\n";
    const fs::path list = work / ("installed-" + std::to_string(p) + ".sha1");
    write_text(list, part);
    if (!part.empty()) hashers.push_back({"sha1sum", "--quiet", "-c", list.string()});
  }

  std::printf("first run (nothing installed):\n");
  const Measure first = spawner.run({{self, "--install-into", install_root, version}}, env);
  print("install", first);
  Measure reference = spawner.run(
      {{"curl", "--parallel", "--parallel-max", "16", "--cacert", settings.ca_file->string(), "--create-dirs", "--fail",
        "--silent", "--show-error", "--no-progress-meter", "--config", (work / "curl.config").string()}});
  print("curl --parallel --parallel-max 16", reference);
  const Measure check = spawner.run({{"sha1sum", "--quiet", "-c", (work / "reference.sha1").string()}});
  print("sha1sum of the fetched files", check);
  reference += check;
  print("reference (curl + sha1sum)", reference);

  std::printf("second run (everything installed):\n");
  const Measure second = spawner.run({{self, "--install-into", install_root, version}}, env);
  print("install", second);
  const Measure hashing = spawner.run(hashers);
  print("16 sha1sum processes", hashing);

  const double first_ratio = first.wall / reference.wall;
  const double second_ratio = second.wall / hashing.wall;
  std::printf("ratios: first run %.2fx the reference (target <= 1.5), second run %.2fx the hashing (target <= 1.2)%s\n",
              first_ratio, second_ratio,
              size == "small" ? "; the targets are for the realistic size, where fixed costs do not dominate" : "");
  if (keep) {
    std::printf("kept %s; again: ORVANE_SETTINGS=%s %s --install-into %s %s\n", work.path().c_str(),
                (work / "settings.json").c_str(), self.c_str(), install_root.c_str(), version.c_str());
    std::printf("press Enter to stop the server and remove the folder\n");
    std::fflush(stdout);
    (void)std::getchar();
  }
  return first.ok && second.ok && reference.ok && hashing.ok ? 0 : 1;
}
