#pragma once
// The loader step of an installation: NeoForge's own installer, fetched for the version the
// signed manifest names and run silently with the installed Java runtime, writes the
// loader's libraries and version profile; the record then learns what the launch needs.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/http_client.hpp"
#include "install_record/install_record.hpp"
#include "modpack/manifest.hpp"
#include "platform/platform.hpp"

namespace orvane::loader {

// versions/neoforge-{v}/neoforge-{v}.json below `root`.
[[nodiscard]] std::filesystem::path loader_profile_path(const std::filesystem::path& root, std::string_view neoforge);

// "{neoforge_maven}/releases/net/neoforged/neoforge/{v}/neoforge-{v}-installer.jar".
[[nodiscard]] std::string installer_url(std::string_view neoforge);

// The last 8 lines of an installer's standard output, decoded as UTF-8 (invalid sequences
// replaced by U+FFFD), a line ending at "\n" with an optional "\r" before it, joined by "\n".
[[nodiscard]] std::string output_tail(const std::string& out);

// When the loader's profile is missing below `record.root`: makes sure of
// "launcher_profiles.json" (written and recorded only when missing), downloads the installer
// through `client`, checks it against the manifest's digest when one is given, stores it in
// the owned folder "installer" and runs it with the console Java beside `java_windowed`
// ("-jar {jar} --installClient {root}", working folder "installer"). It succeeded when the
// installer exited with 0 and the profile now exists; otherwise "installation de NeoForge
// échouée :\n{tail}". In every successful case sets `record.launch`. The record is changed
// in memory only. A neoforge version that is not a plain name is refused before anything is
// written. Blocks the calling thread.
[[nodiscard]] common::Status install_neoforge(common::HttpClient& client, const modpack::Manifest& manifest,
                                              install_record::InstallRecord& record,
                                              const std::filesystem::path& java_windowed,
                                              const platform::Platform& platform);

}  // namespace orvane::loader
