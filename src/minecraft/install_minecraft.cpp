/*
 * Runs the installation as a chain in which each step needs the result of an earlier one: the
 * version file names the Java component, the libraries and the asset index, and the index gives
 * the object hashes. `install_minecraft` holds the order, while `Steps` fetches, checks and stores
 * the documents over shared references. Files named by those documents go through the job lists.
 * The first error travels up through `Result`, and the record changes only after the last
 * download.
 */
#include "minecraft/install_minecraft.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/regular_file.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"
#include "common/url.hpp"
#include "install_record/install_paths.hpp"
#include "minecraft/install_jobs.hpp"
#include "minecraft/metadata.hpp"
#include "minecraft/names.hpp"

namespace orvane::minecraft {
namespace fs = std::filesystem;
using common::CommandError;
using common::fail;
using common::fail_message;
using common::Result;

namespace {

// The largest asset index read back from the installation folder (today's are about 0.5 MB).
constexpr std::size_t max_asset_index_bytes = 64u << 20;

constexpr std::string_view runtime_catalogue_path =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

// For the version list, the runtime catalogue and the runtime manifest. Read errors of the version
// file and the asset index go through `CommandError::json` instead and carry no address.
std::string invalid_answer(const std::string& error, const std::string& url) {
  return "réponse invalide (" + error + ") : " + url;
}

// What the steps share.
struct Steps {
  // These members are references, so the client, the app, the context and the root path must
  // outlive the steps.
  common::HttpClient& client;
  core::App& app;
  const DownloadContext& downloads;
  const fs::path& root;

  // Does not look at the content of the body: each caller has to parse or hash it.
  [[nodiscard]] Result<std::string> fetch(const std::string& url) const {
    return fetch_bytes_with_retry(client, url, *downloads.sleeper);
  }

  [[nodiscard]] Result<VersionJson> version_file(const std::string& version_id) const;
  [[nodiscard]] Result<fs::path> java_runtime(const std::string& component) const;
  [[nodiscard]] Result<AssetIndex> asset_index(const AssetIndexRef& reference) const;
};

// Makes two requests, since the address of the version file is known only from the list.
Result<VersionJson> Steps::version_file(const std::string& version_id) const {
  const std::string list_url = version_list_url();
  auto list_body = fetch(list_url);
  if (!list_body) return fail(std::move(list_body).error());
  auto list = read_version_manifest(*list_body);
  if (!list) return fail_message(invalid_answer(list.error(), list_url));
  const auto entry = std::find_if(list->versions.begin(), list->versions.end(),
                                  [&](const VersionRef& ref) { return ref.id == version_id; });
  if (entry == list->versions.end()) return fail_message("Minecraft " + version_id + " introuvable chez Mojang");

  auto body = fetch(entry->url);
  if (!body) return fail(std::move(body).error());
  // The same cleaned text is parsed and stored, so the file on disk holds what was read here.
  const std::string text = common::utf8_lossy(*body);
  auto version = read_version_json(text);
  if (!version) return fail(CommandError::json(version.error()));
  // This id comes from the file itself and is not compared with `version_id`, so it needs its own
  // check before it becomes a path. `library_jobs` uses the same id, which puts the jar beside
  // this JSON file.
  if (!is_plain_name(version->id)) return fail_message("identifiant de version refusé : " + version->id);
  const fs::path file = root / "versions" / version->id / (version->id + ".json");
  // Comes after the parse and the id check, so an unreadable answer leaves a previously stored
  // file as it was.
  if (auto written = common::write_file_atomic(file, text, {.create_parents = true}); !written)
    return fail(std::move(written).error());
  return std::move(*version);
}

Result<fs::path> Steps::java_runtime(const std::string& component) const {
  const std::string catalogue_url = runtime_catalogue_url();
  auto catalogue_body = fetch(catalogue_url);
  if (!catalogue_body) return fail(std::move(catalogue_body).error());
  auto catalogue = read_runtime_catalogue(*catalogue_body);
  if (!catalogue) return fail_message(invalid_answer(catalogue.error(), catalogue_url));

  // The component comes from the version file and becomes a folder name below runtime.
  if (!is_plain_name(component)) return fail_message("composant Java refusé : " + component);
  const platform::Platform& platform = *downloads.platform;
  // `entry` points into `catalogue`, which must stay alive and unchanged while the entry is in
  // use.
  const RuntimeEntry* entry = catalogue->find(platform.runtime_key, component);
  if (entry == nullptr)
    return fail_message("runtime Java " + component + " indisponible pour " + std::string(platform.runtime_key));

  auto manifest_body = fetch(entry->manifest_url);
  if (!manifest_body) return fail(std::move(manifest_body).error());
  auto manifest = read_runtime_manifest(*manifest_body);
  if (!manifest) return fail_message(invalid_answer(manifest.error(), entry->manifest_url));

  const fs::path runtime_dir = root / "runtime" / component;
  auto jobs = runtime_jobs(*manifest, runtime_dir);
  if (!jobs) return fail(std::move(jobs).error());
  if (auto done = run_download_jobs(*jobs, app, downloads); !done) return fail(std::move(done).error());

  const fs::path java = runtime_dir / "bin" / std::string(platform.java_windowed);
  // The jobs cover only what the manifest lists, so they can all succeed without this file.
  // `lstat` looks at the entry itself: a symbolic link here counts as present, whatever it points
  // to.
  struct stat info {};
  if (::lstat(java.c_str(), &info) != 0)
    return fail_message("runtime Java incomplet : " + java.string() + " introuvable");
  return java;
}

// A stored index whose SHA-1 matches the reference saves the request; otherwise the fetched one
// takes its place. Both routes end in the same parse of `stored`.
Result<AssetIndex> Steps::asset_index(const AssetIndexRef& reference) const {
  if (!is_plain_name(reference.id)) return fail_message("index de ressources refusé : " + reference.id);
  const fs::path file = root / "assets" / "indexes" / (reference.id + ".json");
  // Anything but a regular file of a sane size there counts as no stored index, and is
  // replaced by the fetched one.
  std::optional<std::string> stored;
  if (auto read = common::read_regular_file(file, max_asset_index_bytes)) stored = std::move(read->bytes);
  // The emptiness test must come first, as the hash dereferences `stored`. Letter case is ignored
  // because "AB" and "ab" are the same hexadecimal digits.
  if (!stored || !common::equals_ignoring_case(common::sha1_hex_bytes(*stored), reference.sha1)) {
    auto body = fetch(reference.url);
    if (!body) return fail(std::move(body).error());
    // Checked before the write, so a body with the wrong SHA-1 never replaces the file on disk. A
    // mismatch fails at once and is not fetched again.
    if (!common::equals_ignoring_case(common::sha1_hex_bytes(*body), reference.sha1))
      return fail_message("SHA-1 invalide : " + reference.url);
    if (auto written = common::write_file_atomic(file, *body, {.create_parents = true}); !written)
      return fail(std::move(written).error());
    stored = std::move(*body);
  }
  auto index = read_asset_index(*stored);
  if (!index) return fail(CommandError::json(index.error()));
  return std::move(*index);
}

}  // namespace

// The settings are read on every call and nothing is kept here, so the address follows a change of
// settings.
std::string version_list_url() {
  return common::join_url(common::current_settings()->mojang_version_manifest, "/mc/game/version_manifest_v2.json");
}

std::string runtime_catalogue_url() {
  return common::join_url(common::current_settings()->mojang_launcher_meta, runtime_catalogue_path);
}

// Only the HTTP options differ from the defaults of `DownloadContext`, so up to 16 requests run at
// a time.
DownloadContext standard_download_context() {
  DownloadContext context;
  context.http = common::download_options();
  return context;
}

Result<fs::path> install_minecraft(common::HttpClient& client, const std::string& version_id,
                                   install_record::InstallRecord& record, core::App& app,
                                   const DownloadContext& downloads) {
  // A copy, so `steps` refers to a local path and not to a member of the record that is changed at
  // the end.
  const fs::path root = record.root;
  const Steps steps{.client = client, .app = app, .downloads = downloads, .root = root};
  emit_install_progress(app, {.file = "Version Minecraft", .done = 0, .total = 1});

  auto version = steps.version_file(version_id);
  if (!version) return fail(std::move(version).error());

  auto java = steps.java_runtime(version->java_component);
  if (!java) return fail(std::move(java).error());

  // Built only once the Java runtime is in place, so a refused library path is reported after that
  // download.
  auto libraries = library_jobs(*version, root, *downloads.platform);
  if (!libraries) return fail(std::move(libraries).error());
  if (auto done = run_download_jobs(*libraries, app, downloads); !done) return fail(std::move(done).error());

  auto index = steps.asset_index(version->asset_index);
  if (!index) return fail(std::move(index).error());
  // Whatever `current_settings()` returns lives until the end of this statement, which keeps the
  // view of the base address valid while the jobs are built.
  auto assets = asset_jobs(*index, root, common::current_settings()->mojang_assets);
  if (!assets) return fail(std::move(assets).error());
  if (auto done = run_download_jobs(*assets, app, downloads); !done) return fail(std::move(done).error());

  // Reached only when every step has succeeded, so a failed installation adds no folder to the
  // record. These are the top-level folders the steps above write to; a step writing to another
  // one needs its name here.
  for (const char* folder : {"runtime", "libraries", "assets", "versions"})
    install_record::add_owned_dir(record, folder);
  return java;
}

}  // namespace orvane::minecraft
