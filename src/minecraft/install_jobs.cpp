/*
 * Turns parsed metadata into download jobs without any request or disk access. Each builder checks
 * a name before joining it to a folder, and an early return drops the jobs gathered so far, so the
 * caller gets a whole list or an error. The lists then go to `run_download_jobs`.
 */
#include "minecraft/install_jobs.hpp"

#include "common/url.hpp"
#include "minecraft/names.hpp"
#include "minecraft/rules.hpp"

namespace orvane::minecraft {
namespace fs = std::filesystem;

common::Result<JobList> runtime_jobs(const RuntimeManifest& manifest, const fs::path& runtime_dir) {
  // A pass of its own, because the loop below skips entries that give no job: a bad key on a
  // "link" entry still refuses the manifest.
  for (const auto& [key, file] : manifest.files)
    if (!is_safe_runtime_key(key)) return common::fail_message("chemin suspect dans le runtime Java : " + key);
  JobList list(java_label);
  for (const auto& [key, file] : manifest.files) {
    if (file.type != "file" || !file.raw) continue;
    (void)list.add(
        {.url = file.raw->url, .dest = runtime_dir / key, .sha1 = file.raw->sha1, .executable = file.executable});
  }
  return list;
}

common::Result<JobList> library_jobs(const VersionJson& version, const fs::path& root,
                                     const platform::Platform& platform) {
  // The id becomes both a folder and a file name: "1.20.1" gives versions/1.20.1/1.20.1.jar.
  if (!is_plain_name(version.id)) return common::fail_message("identifiant de version refusé : " + version.id);
  JobList list(libraries_label);
  (void)list.add({.url = version.client.url,
                  .dest = root / "versions" / version.id / (version.id + ".jar"),
                  .sha1 = version.client.sha1,
                  .executable = false});
  for (const Library& library : version.libraries) {
    // Skipped libraries never reach the path check, so a bad path on one of them does not fail the
    // build.
    if (!rules_allow(library.rules, platform) || !library.artifact || !library.artifact->path) continue;
    const std::string& path = *library.artifact->path;
    if (!is_safe_relative_path(path)) return common::fail_message("chemin de bibliothèque refusé : " + path);
    (void)list.add({.url = library.artifact->url,
                    .dest = root / "libraries" / path,
                    .sha1 = library.artifact->sha1,
                    .executable = false});
  }
  return list;
}

common::Result<JobList> asset_jobs(const AssetIndex& index, const fs::path& root, std::string_view assets_base) {
  JobList list(assets_label);
  const fs::path objects = root / "assets" / "objects";
  for (const std::string& hash : index.hashes) {
    // Also guarantees the two characters taken below. The hash keeps its letter case in both the
    // address and the destination.
    if (!is_sha1_hex(hash)) return common::fail_message("empreinte de ressource refusée : " + hash);
    const std::string h2 = hash.substr(0, 2);
    (void)list.add({.url = common::join_url(assets_base, "/" + h2 + "/" + hash),
                    .dest = objects / h2 / hash,
                    .sha1 = hash,
                    .executable = false});
  }
  return list;
}

}  // namespace orvane::minecraft
