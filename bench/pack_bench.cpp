// Pack-file synchronisation speed on loopback, the game files already installed: the first
// run fetches every pack file of a generated manifest, the second finds nothing to fetch, the
// third is a repair, which hashes every pack file that is not a config file. Beside each, the
// reference the targets compare with:
//   - first run: `curl --parallel --parallel-max 4` fetching the same files from the same
//     server plus `sha256sum` of them (target: within 1.5x);
//   - second run: what its rule does, a stat of every recorded file (`stat` of each);
//   - repair: the non-config files hashed by 16 `sha256sum` processes (target: within
//     1.3x); peak memory of the installation under 100 MiB.
// Also counts the saves of install.json during the first run.
//
// Usage: pack_bench [small|realistic]   (small is what CI runs)
//   small: 30 mods of 50 KB-2 MB and 150 config files;
//   realistic: 300 mods of 50 KB-30 MB drawn like a real pack and 1,500 small config files,
//   about 800 MB.

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "child_runs.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_pack_world.hpp"
#include "fakes/test_dirs.hpp"
#include "installation/install_run.hpp"
#include "launch/running_game.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using bench::Measure;
using bench::print;
using bench::Spawner;
using bench::write_text;

struct PackShape {
  std::size_t mods = 0;
  std::uint64_t smallest = 50'000;
  std::uint64_t largest = 0;
  std::uint64_t mod_bytes = 0;  // the sizes are scaled to about this total
  std::size_t configs = 0;
};

// Mostly small jars and a few large ones: sizes spread over the range on a log scale,
// weighted towards its lower end, then scaled to the total.
std::vector<std::uint64_t> draw_mod_sizes(const PackShape& shape, std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double span = std::log(static_cast<double>(shape.largest) / static_cast<double>(shape.smallest));
  std::vector<double> drawn;
  double sum = 0;
  for (std::size_t i = 0; i < shape.mods; ++i) {
    const double u = unit(random);
    drawn.push_back(static_cast<double>(shape.smallest) * std::exp(span * u * u));
    sum += drawn.back();
  }
  const double scale = static_cast<double>(shape.mod_bytes) / sum;
  std::vector<std::uint64_t> sizes;
  for (const double size : drawn)
    sizes.push_back(std::clamp(static_cast<std::uint64_t>(size * scale), shape.smallest, shape.largest));
  return sizes;
}

std::string random_bytes(std::uint64_t size, std::mt19937_64& random) {
  std::string bytes(size, '\0');
  for (std::uint64_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  return bytes;
}

// The child: one installation run, or a repair, into `root` (settings and data folder from
// the environment).
int install_into(const std::string& root, bool repair) {
  testing::FakeApp app;
  const installation::InstallServices services{.game = launch::system_game_probe()};
  auto outcome = installation::run_install(app.app, services, root, std::nullopt, repair);
  if (!outcome) {
    std::cerr << "install: " << outcome.error().display() << "\n";
    return 1;
  }
  return 0;
}

// Counts the saves of install.json while a run goes on: each save closes a temporary file of
// its own name beside it (renames onto one name can be merged into one event).
class SaveCounter {
 public:
  explicit SaveCounter(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    fs::create_directories(folder);
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE);
  }
  ~SaveCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveCounter(const SaveCounter&) = delete;
  SaveCounter& operator=(const SaveCounter&) = delete;

  // The saves since the last call.
  std::size_t take() {
    std::size_t saves = 0;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t got = ::read(fd_, buffer, sizeof buffer); got > 0; got = ::read(fd_, buffer, sizeof buffer)) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
        if (name.starts_with("install.json.") && name.ends_with(".tmp")) ++saves;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return saves;
  }

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--install-into") == 0) return install_into(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "--repair-into") == 0) return install_into(argv[2], true);
  const std::string size = argc > 1 ? argv[1] : "small";
  if ((size != "small" && size != "realistic") || argc > 2) {
    std::cerr << "usage: pack_bench [small|realistic]\n";
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Spawner spawner;
  const PackShape shape =
      size == "small" ? PackShape{.mods = 30, .largest = 2'000'000, .mod_bytes = 15'000'000, .configs = 150}
                      : PackShape{.mods = 300, .largest = 30'000'000, .mod_bytes = 840'000'000, .configs = 1500};

  testing::FakePackWorld world{FAKE_JAVA_PATH};
  std::mt19937_64 random(7);
  std::vector<testing::FakePackFile> files;
  std::uint64_t bytes = 0;
  const auto sizes = draw_mod_sizes(shape, random);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    files.push_back(world.cdn_file("mods/mod-" + std::to_string(i) + ".jar", random_bytes(sizes[i], random)));
    bytes += sizes[i];
  }
  for (std::size_t i = 0; i < shape.configs; ++i) {
    const std::string text = "# setting " + std::to_string(i) + "\nvalue = " + std::to_string(random() % 1000) + "\n";
    files.push_back(
        world.cdn_file("config/pack/" + std::to_string(i % 40) + "/c" + std::to_string(i) + ".toml", text, "config"));
    bytes += text.size();
  }
  std::printf("pack_bench %s: %zu files, %.1f MiB\n", size.c_str(), files.size(),
              static_cast<double>(bytes) / 1024.0 / 1024.0);

  const testing::TempDir work;
  write_text(work / "settings.json", world.settings_json());
  const std::vector<std::string> env = {"ORVANE_SETTINGS=" + (work / "settings.json").string(),
                                        "XDG_CONFIG_HOME=" + (work / "data").string()};
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path root = work / "install";

  SaveCounter saves(work / "data" / "VozudaDezuzud");
  // The game and the loader first, with an empty pack: not measured.
  world.hub.publish(world.manifest("0.9.0", {}));
  if (!spawner.run({{self, "--install-into", root.string()}}, env).ok) {
    std::cerr << "the game could not be installed\n";
    return 1;
  }
  world.hub.publish(world.manifest("1.0.0", files));
  (void)saves.take();

  std::string curl_config;
  std::string sums;
  std::vector<std::string> hash_lists(16);
  std::vector<std::string> stat_command = {"stat", "--printf="};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& file = files[i];
    stat_command.push_back((root / file.path).string());
    curl_config += "url = \"" + file.url + "\"\noutput = \"" + (work / "reference" / file.path).string() + "\"\n";
    sums += file.sha256 + "  " + (work / "reference" / file.path).string() + "\n";
    if (file.category != "config") hash_lists[i % 16] += file.sha256 + "  " + (root / file.path).string() + "\n";
  }
  write_text(work / "curl.config", curl_config);
  write_text(work / "reference.sha256", sums);
  std::vector<std::vector<std::string>> hashers;
  for (std::size_t p = 0; p < hash_lists.size(); ++p) {
    if (hash_lists[p].empty()) continue;
    const fs::path list = work / ("installed-" + std::to_string(p) + ".sha256");
    write_text(list, hash_lists[p]);
    hashers.push_back({"sha256sum", "--quiet", "-c", list.string()});
  }

  std::printf("first run (game installed, no pack file):\n");
  const Measure first = spawner.run({{self, "--install-into", root.string()}}, env);
  print("install", first);
  Measure reference =
      spawner.run({{"curl", "--parallel", "--parallel-max", "4", "--cacert",
                    testing::TestCa::shared().ca_file().string(), "--create-dirs", "--fail", "--silent", "--show-error",
                    "--no-progress-meter", "--config", (work / "curl.config").string()}});
  print("curl --parallel --parallel-max 4", reference);
  const Measure check = spawner.run({{"sha256sum", "--quiet", "-c", (work / "reference.sha256").string()}});
  print("sha256sum of the fetched files", check);
  reference += check;
  print("reference (curl + sha256sum)", reference);
  const std::size_t first_saves = saves.take();
  const auto record_size = fs::file_size(work / "data" / "VozudaDezuzud" / "install.json");
  std::printf("  install.json saved %zu times during the first run, at most %.1f KiB each (%.1f MiB in all at most)\n",
              first_saves, static_cast<double>(record_size) / 1024.0,
              static_cast<double>(first_saves * record_size) / 1024.0 / 1024.0);

  std::printf("second run (everything installed):\n");
  const Measure second = spawner.run({{self, "--install-into", root.string()}}, env);
  print("install", second);
  const Measure stats = spawner.run({stat_command});
  print("stat of every recorded file", stats);

  std::printf("repair (everything installed):\n");
  const Measure repair = spawner.run({{self, "--repair-into", root.string()}}, env);
  print("repair", repair);
  const Measure hashing = spawner.run(hashers);
  print("16 sha256sum processes", hashing);

  std::printf(
      "ratios: first run %.2fx the reference (target <= 1.5), second run %.2fx the stats, repair %.2fx the hashing "
      "(target <= 1.3), peak %.1f MiB (target < 100)%s\n",
      first.wall / reference.wall, second.wall / stats.wall, repair.wall / hashing.wall,
      static_cast<double>(std::max({first.peak_kib, second.peak_kib, repair.peak_kib})) / 1024.0,
      size == "small" ? "; the targets are for the realistic size, where fixed costs do not dominate" : "");
  return first.ok && second.ok && repair.ok && reference.ok && stats.ok && hashing.ok ? 0 : 1;
}
