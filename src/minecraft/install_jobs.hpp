#pragma once
// The three job lists of a Minecraft installation, built whole from the metadata before any
// of their jobs starts. Every name and path from the metadata is checked here first; the
// first refused one fails the build with a message naming it, so nothing is fetched.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "minecraft/download_job.hpp"
#include "minecraft/metadata.hpp"
#include "platform/platform.hpp"

namespace orvane::minecraft {

inline constexpr const char* java_label = "Java";
inline constexpr const char* libraries_label = "Minecraft : bibliothèques";
inline constexpr const char* assets_label = "Minecraft : ressources";

// One job per "file" entry with a download, below `runtime_dir`, executable as the manifest
// says. Every key of every entry type is checked first: an empty key, a leading '/', a '\',
// a ':', a ".." component or a control character fails with "chemin suspect dans le runtime
// Java : {key}". "directory" and "link" entries create nothing.
[[nodiscard]] common::Result<JobList> runtime_jobs(const RuntimeManifest& manifest,
                                                   const std::filesystem::path& runtime_dir);

// The client jar (versions/{id}/{id}.jar), then, in order, every library that `rules_allow`
// accepts on `platform` and that has an artifact with a path: libraries/{path}. The id must
// be a plain name and every such path a safe relative path.
[[nodiscard]] common::Result<JobList> library_jobs(const VersionJson& version, const std::filesystem::path& root,
                                                   const platform::Platform& platform);

// One job per distinct hash: {assets_base}/{h2}/{hash} to assets/objects/{h2}/{hash}. Every
// hash must be 40 hexadecimal digits.
[[nodiscard]] common::Result<JobList> asset_jobs(const AssetIndex& index, const std::filesystem::path& root,
                                                 std::string_view assets_base);

}  // namespace orvane::minecraft
