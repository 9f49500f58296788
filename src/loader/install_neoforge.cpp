/*
 * Installs NeoForge by running its own installer, unless the version's profile JSON already exists
 * below the record's root. The profile file is both the test that skips the work and part of the
 * proof that the installer succeeded, so an interrupted run is tried again next time. Otherwise
 * the steps depend on each other in order: launcher profiles, download and digest check, then the
 * run. The record is passed through them and collects the files and folder they create, and its
 * launch information is set last, once nothing can fail any more.
 */
#include "loader/install_neoforge.hpp"

#include <sys/stat.h>

#include <deque>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"
#include "common/url.hpp"
#include "install_record/install_paths.hpp"
#include "minecraft/names.hpp"
#include "platform/program_run.hpp"

namespace orvane::loader {
namespace fs = std::filesystem;
using common::fail;
using common::fail_message;
using common::Status;

namespace {

constexpr std::string_view empty_profiles = R"({"profiles":{},"version":3})";
constexpr std::size_t tail_lines = 8;

// Whether the path names something, links followed.
bool present(const fs::path& path) {
  // The error_code overload keeps this from throwing: a path that cannot be examined counts as
  // absent, as does a link whose target is gone.
  std::error_code error;
  return fs::exists(path, error);
}

// An existing file is left untouched and is not recorded, so the record only lists a file that
// this step wrote itself.
Status ensure_launcher_profiles(install_record::InstallRecord& record) {
  const fs::path profiles = record.root / "launcher_profiles.json";
  if (present(profiles)) return {};
  if (auto written = common::write_file_atomic(profiles, empty_profiles, {.create_parents = true}); !written)
    return written;
  install_record::record_file(record, "launcher_profiles.json",
                              {.sha256 = "", .category = install_record::FileCategory::loader});
  return {};
}

common::Result<std::string> download_installer(common::HttpClient& client, const modpack::Manifest& manifest) {
  auto answer = common::error_for_status(client.get(installer_url(manifest.neoforge)));
  if (!answer) return fail(std::move(answer).error());
  // The body is still only in memory here, so a mismatch leaves no jar on disk. A manifest without
  // a digest skips the comparison.
  if (manifest.neoforge_installer_sha256) {
    const std::string got = common::sha256_hex(answer->body);
    const std::string& want = *manifest.neoforge_installer_sha256;
    if (!common::equals_ignoring_case(got, want))
      return fail_message("installateur NeoForge altéré (empreinte " + got + ", attendue " + want + ")");
  }
  return std::move(answer->body);
}

Status run_installer(install_record::InstallRecord& record, const modpack::Manifest& manifest,
                     const std::string& jar_bytes, const fs::path& java_console) {
  const fs::path folder = record.root / "installer";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(common::io_error(error, folder));
  // Recorded before the jar is written, so the record already knows the folder if a later step
  // fails.
  install_record::add_owned_dir(record, "installer");
  const fs::path jar = folder / ("neoforge-" + manifest.neoforge + "-installer.jar");
  if (auto written = common::write_file_atomic(jar, jar_bytes); !written) return written;

  auto outcome = platform::run_to_end(
      java_console, {java_console.string(), "-jar", jar.string(), "--installClient", record.root.string()}, folder);
  if (!outcome) return fail(std::move(outcome).error());
  // Exit code 0 is not enough: without the profile file the launch would have no version to name.
  if (outcome->exit_code == 0 && present(loader_profile_path(record.root, manifest.neoforge))) return {};
  return fail_message("installation de NeoForge échouée :\n" + output_tail(outcome->out));
}

}  // namespace

fs::path loader_profile_path(const fs::path& root, std::string_view neoforge) {
  const std::string id = "neoforge-" + std::string(neoforge);
  return root / "versions" / id / (id + ".json");
}

std::string installer_url(std::string_view neoforge) {
  const std::string v(neoforge);
  return common::join_url(common::current_settings()->neoforge_maven,
                          "/releases/net/neoforged/neoforge/" + v + "/neoforge-" + v + "-installer.jar");
}

std::string output_tail(const std::string& out) {
  const std::string text = common::utf8_lossy(out);
  // The views point into `text`, which must outlive them.
  std::deque<std::string_view> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Only a "\r" before a "\n" is dropped; one ending unterminated output stays.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lines.size() > tail_lines) lines.pop_front();
    // A final "\n" leaves nothing to read, so "a\r\nb\n" gives "a" and "b" with no empty third
    // line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  std::string tail;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) tail += '\n';
    tail += lines[i];
  }
  return tail;
}

Status install_neoforge(common::HttpClient& client, const modpack::Manifest& manifest,
                        install_record::InstallRecord& record, const fs::path& java_windowed,
                        const platform::Platform& platform) {
  // The version becomes part of paths and of the URL. The prefix keeps the tested name from being
  // empty, hence the separate test.
  if (!minecraft::is_plain_name("neoforge-" + manifest.neoforge) || manifest.neoforge.empty())
    return fail_message("version de NeoForge refusée : " + manifest.neoforge);
  if (!present(loader_profile_path(record.root, manifest.neoforge))) {
    if (auto profiles = ensure_launcher_profiles(record); !profiles) return profiles;
    auto jar = download_installer(client, manifest);
    if (!jar) return fail(std::move(jar).error());
    const fs::path java_console = java_windowed.parent_path() / std::string(platform.java_console);
    if (auto ran = run_installer(record, manifest, *jar, java_console); !ran) return ran;
  }
  // The id must match the one built in loader_profile_path.
  record.launch = install_record::LaunchInfo{.version_id = "neoforge-" + manifest.neoforge,
                                             .java = install_record::record_java_path(record.root, java_windowed)};
  return {};
}

}  // namespace orvane::loader
