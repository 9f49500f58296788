#pragma once
// The checks every manifest entry passes before a manifest is accepted: a relative path that
// names no drive, share, device or parent folder, and an https address. They refuse the
// whole manifest; the stricter `install_record::safe_join` is applied again when a file is
// used.

#include <string_view>
#include <vector>

#include "common/command_error.hpp"
#include "modpack/manifest.hpp"

namespace orvane::modpack {

// True when the path may stand in a manifest: not empty, no '\', no control character, no
// drive ("C:") or network/device prefix ("//", "\\") at its start, and no ".." component.
[[nodiscard]] bool manifest_path_is_acceptable(std::string_view path);

// Walks `files` in order and stops at the first refused entry: "chemin invalide dans le
// manifest: {path}" for its path, else "URL non sécurisée dans le manifest: {path}" for an
// address that does not begin with "https://".
[[nodiscard]] common::Status validate_manifest(const Manifest& manifest);

// Keeps only the first of the entries that name one destination, the paths compared as
// `safe_join` cleans them ("mods//a.jar" and "mods/./a.jar" are "mods/a.jar"). The record
// keeps one entry for each path: a later one would be fetched over the first at every run.
void drop_repeated_destinations(std::vector<RemoteFile>& files);

}  // namespace orvane::modpack
