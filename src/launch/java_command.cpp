/*
 * Assembles the command that starts the game from a version profile, its parent if it names one,
 * and the launch settings. `build_launch_command` loads the profiles, derives the classpath, fills
 * a placeholder table, then lays out heap options, collector flags, profile JVM arguments, display
 * properties, main class and game arguments in that order. The asset index, main class and Java
 * version come from the parent when the child has none; without an index or a main class the build
 * fails.
 */
#include "launch/java_command.hpp"

#include <set>
#include <system_error>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/text.hpp"
#include "launch/launch_arguments.hpp"
#include "minecraft/version_profile.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using minecraft::Version;

constexpr std::uint64_t zgc_min_processors = 12;
constexpr std::uint64_t zgc_min_ram_mb = 8192;
constexpr std::uint64_t min_initial_heap_mb = 512;
constexpr std::uint32_t compact_headers_java = 24;

std::string path_text(const fs::path& path) { return common::utf8_lossy(path.string()); }

struct ProfilePair {
  Version first;
  std::optional<Version> second;
};

// Follows one level of inheritance: a parent's own `inherits_from` is not loaded. A named parent
// that cannot be read fails the whole load.
common::Result<ProfilePair> load_pair(const fs::path& game_folder, std::string_view id) {
  auto first = minecraft::read_version_profile(game_folder, id);
  if (!first) return common::fail(std::move(first).error());
  ProfilePair pair{std::move(*first), std::nullopt};
  if (pair.first.inherits_from) {
    auto second = minecraft::read_version_profile(game_folder, *pair.first.inherits_from);
    if (!second) return common::fail(std::move(second).error());
    pair.second = std::move(*second);
  }
  return pair;
}

std::vector<std::string> classpath_of(const ProfilePair& pair, const LaunchTarget& target,
                                      const platform::Platform& platform) {
  std::vector<std::string> classpath;
  std::set<std::string> placed;
  const auto add_libraries = [&](const Version& profile) {
    for (const auto& lib : profile.libraries) {
      // Both skips come before the key is claimed, so a library ruled out on this platform, or one
      // without a path, does not block a usable one with the same key.
      if (lib.rules && !launch_rules_allow(*lib.rules, platform)) continue;
      if (!lib.path) continue;
      if (!placed.insert(library_key(lib.name)).second) continue;
      classpath.push_back(path_text(target.game_folder / "libraries") + "/" + *lib.path);
    }
  };
  // The child goes first because the first library with a key wins, which lets it replace the
  // parent's version of a library.
  add_libraries(pair.first);
  if (pair.second) add_libraries(*pair.second);
  // A child "custom" that inherits from "1.21.1" runs "versions/1.21.1/1.21.1.jar"; a profile
  // without a parent uses the jar under its own id.
  const std::string jar_version = pair.first.inherits_from.value_or(target.version_id);
  classpath.push_back(path_text(target.game_folder / "versions" / jar_version / (jar_version + ".jar")));
  return classpath;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// The table holds the session's access token, so arguments filled from it can contain that token
// and need the same care.
PlaceholderTable placeholder_table(const LaunchTarget& target, const std::string& asset_index,
                                   const std::string& classpath, const platform::Platform& platform) {
  const fs::path& folder = target.game_folder;
  return {
      {"auth_player_name", target.session.name},
      {"auth_uuid", target.session.uuid},
      {"auth_access_token", target.session.access_token},
      {"auth_xuid", "0"},
      {"clientid", "0"},
      {"version_name", target.version_id},
      {"version_type", "release"},
      {"game_directory", path_text(folder)},
      {"assets_root", path_text(folder / "assets")},
      {"assets_index_name", asset_index},
      {"natives_directory", path_text(folder / "natives" / target.version_id)},
      {"library_directory", path_text(folder / "libraries")},
      {"classpath", classpath},
      {"classpath_separator", std::string(1, platform.classpath_separator)},
      {"launcher_name", "OrvaneLauncher"},
      {"launcher_version", ORVANE_VERSION},
  };
}

}  // namespace

GarbageCollector choose_collector(const std::optional<std::string>& gc_override, std::uint64_t processors,
                                  std::uint64_t ram_mb) {
  // An override skips the hardware test, and its case is ignored. Any other text falls through to
  // the automatic choice, where 12 processors with 8192 MiB give ZGC and 16 processors with 8191
  // MiB give G1.
  if (gc_override) {
    const std::string choice = common::ascii_lowercase(*gc_override);
    if (choice == "zgc") return GarbageCollector::zgc;
    if (choice == "g1") return GarbageCollector::g1;
  }
  const bool big_machine = processors != 0 && processors >= zgc_min_processors && ram_mb >= zgc_min_ram_mb;
  return big_machine ? GarbageCollector::zgc : GarbageCollector::g1;
}

std::vector<std::string> collector_flags(GarbageCollector collector, std::optional<std::uint32_t> java_major) {
  if (collector == GarbageCollector::zgc) return {"-XX:+UseZGC"};
  // The unlock option has to precede the experimental options it enables, such as
  // G1NewSizePercent, or the JVM refuses to start.
  std::vector<std::string> flags{"-XX:+UnlockExperimentalVMOptions", "-XX:+UseG1GC",
                                 "-XX:G1NewSizePercent=20",          "-XX:G1ReservePercent=20",
                                 "-XX:MaxGCPauseMillis=50",          "-XX:G1HeapRegionSize=32M"};
  // An unknown Java version is treated like 24 or later.
  if (!java_major || *java_major >= compact_headers_java) flags.emplace_back("-XX:+UseCompactObjectHeaders");
  return flags;
}

// Leaves out the version, the third part, but keeps what follows it: "org.ow2.asm:asm:9.6" gives
// "org.ow2.asm:asm:", and "org.lwjgl:lwjgl:3.3.3:natives-linux" gives
// "org.lwjgl:lwjgl:natives-linux". Natives therefore do not displace the main jar, while two
// versions of one library collide.
std::string library_key(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = name.find(':', start);
    parts.push_back(name.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  std::string key(parts[0]);
  key += ':';
  if (parts.size() > 1) key += parts[1];
  key += ':';
  for (std::size_t i = 3; i < parts.size(); ++i) {
    if (i > 3) key += ':';
    key += parts[i];
  }
  return key;
}

common::Result<LaunchCommand> build_launch_command(const LaunchTarget& target, const CommandLineInputs& inputs) {
  auto pair = load_pair(target.game_folder, target.version_id);
  if (!pair) return common::fail(std::move(pair).error());
  const std::vector<std::string> classpath = classpath_of(*pair, target, inputs.platform);

  // This must stay the same folder as `natives_directory` in the placeholder table. Creating it
  // succeeds when it already exists.
  const fs::path natives = target.game_folder / "natives" / target.version_id;
  std::error_code error;
  fs::create_directories(natives, error);
  if (error) return common::fail(common::io_error(error, natives));

  const Version& first = pair->first;
  const Version* second = pair->second ? &*pair->second : nullptr;
  const auto& index = first.asset_index ? first.asset_index : (second ? second->asset_index : std::nullopt);
  if (!index) return common::fail_message("index d'assets introuvable");
  const auto& main_class = first.main_class ? first.main_class : (second ? second->main_class : std::nullopt);
  if (!main_class) return common::fail_message("classe principale introuvable");

  // The classpath enters the command through this table alone, so a profile's JVM arguments have
  // to refer to it.
  const PlaceholderTable table = placeholder_table(
      target, index->id, join(classpath, std::string(1, inputs.platform.classpath_separator)), inputs.platform);
  std::vector<std::string> jvm;
  std::vector<std::string> game;
  // Parent arguments come before the child's, the reverse of the library order, since nothing is
  // deduplicated here and the child's are additions.
  for (const Version* profile : {second, &first}) {
    if (profile == nullptr || !profile->arguments) continue;
    for (auto& text : collect_arguments(profile->arguments->jvm, inputs.platform)) jvm.push_back(std::move(text));
    for (auto& text : collect_arguments(profile->arguments->game, inputs.platform)) game.push_back(std::move(text));
  }

  std::vector<std::string> arguments;
  arguments.push_back("-Xmx" + std::to_string(target.ram_mb) + "M");
  // The initial heap is a quarter of the maximum, but at least 512 MiB: 8192 gives 2048, and 2048
  // gives exactly 512.
  arguments.push_back("-Xms" + std::to_string(std::max(target.ram_mb / 4, min_initial_heap_mb)) + "M");
  const auto java_major = first.java_major ? first.java_major : (second ? second->java_major : std::nullopt);
  for (auto& flag : collector_flags(choose_collector(inputs.gc_override, inputs.processors, target.ram_mb), java_major))
    arguments.push_back(std::move(flag));
  for (const auto& text : jvm) arguments.push_back(substitute_placeholders(text, table));
  if (inputs.display.monitor) {
    const auto [x, y] = *inputs.display.monitor;
    arguments.push_back("-Dorvane.monitor=" + std::to_string(x) + "," + std::to_string(y));
  }
  if (inputs.display.opening_simple) arguments.emplace_back("-Dorvane.opening=simple");
  // Java reads what follows the main class as program arguments, so the JVM options and the -D
  // properties must be in place before it.
  arguments.push_back(*main_class);
  for (const auto& text : game) arguments.push_back(substitute_placeholders(text, table));
  return LaunchCommand{target.java, std::move(arguments), target.game_folder};
}

}  // namespace orvane::launch
