#pragma once
// The hub's answer to the update check: the newest launcher release, and the download of
// it for this platform.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "updater/semantic_version.hpp"

namespace orvane::updater {

// The operating system and processor architecture named to the hub.
struct Platform {
  std::string target;
  std::string arch;
  // The release's `platforms` key: "{target}-{arch}".
  [[nodiscard]] std::string key() const { return target + "-" + arch; }
};

// The platform this program was built for: "linux", "x86_64".
[[nodiscard]] Platform this_platform();

struct Release {
  std::string version;  // as the hub wrote it
  SemanticVersion parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // The program file of this platform (https only) and its minisign signature file, as
  // standard Base64 of the file's text.
  std::string url;
  std::string signature;
  // The program file's size in bytes, when the hub states it.
  std::optional<std::uint64_t> size;
};

// Reads a release for `platform_key`: `version` (a semantic version), optional `notes` and
// `pub_date`, and `url`, `signature` and optional `size` from the `platforms` entry of that
// key, else from the top level. The description of what is wrong otherwise.
[[nodiscard]] common::Expected<Release, std::string> read_release(std::string_view body, std::string_view platform_key);

// The check address: `endpoint` with "{{target}}", "{{arch}}" and "{{current_version}}"
// replaced.
[[nodiscard]] std::string check_address(std::string_view endpoint, const Platform& platform,
                                        std::string_view current_version);

}  // namespace orvane::updater
