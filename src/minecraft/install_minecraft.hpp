#pragma once
// Installing the vanilla Minecraft version that the modpack manifest names, with the Java
// runtime it asks for, into the installation folder.

#include <filesystem>
#include <string>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "install_record/install_record.hpp"
#include "minecraft/download_run.hpp"

namespace orvane::core {
struct App;
}

namespace orvane::minecraft {

// Addresses of the Mojang documents, from the settings in force.
[[nodiscard]] std::string version_list_url();
[[nodiscard]] std::string runtime_catalogue_url();

// The download context of an installation: the file-download options of the settings in
// force (stall limit in place of the whole-request limit), the real sleeper, this platform.
[[nodiscard]] DownloadContext standard_download_context();

// Installs version `version_id` below `record.root`, in this order, stopping at the first
// failure (files already written stay; nothing is rolled back):
//   1. "install-progress" {"Version Minecraft", 0, 1};
//   2. the version list, and the first entry whose id equals `version_id` byte for byte;
//   3. the version file, stored as served (invalid UTF-8 replaced) at
//      versions/{id}/{id}.json through a temporary file and a rename, rewritten every run;
//   4. the Java runtime of its `javaVersion.component` for the platform's runtime key, into
//      runtime/{component}, which must then hold bin/{platform java_windowed};
//   5. the client jar and the libraries its rules allow on the platform;
//   6. the asset index (kept when its SHA-1 matches) and the asset objects.
// Metadata requests go one after the other through `client`; each job list runs with
// `downloads`. On success adds the owned folders "runtime", "libraries", "assets" and
// "versions" to `record` (not saved here) and returns root/runtime/{component}/bin/{java}.
// Blocks the calling thread, which must not be the main thread.
[[nodiscard]] common::Result<std::filesystem::path> install_minecraft(common::HttpClient& client,
                                                                      const std::string& version_id,
                                                                      install_record::InstallRecord& record,
                                                                      core::App& app, const DownloadContext& downloads);

}  // namespace orvane::minecraft
