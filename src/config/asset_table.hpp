#pragma once
// The page's files, built into the executable as Brotli streams keyed by their path in the
// page's distribution folder ("/index.html", "/assets/main-<hash>.js"), and how a request
// of a window's web view becomes one of them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/digest.hpp"
#include "common/expected.hpp"

namespace orvane::config {

struct Asset {
  std::string_view path;                  // exact, case-sensitive, leading "/"
  std::span<const std::uint8_t> brotli;   // one Brotli stream of the file's bytes
};

struct AssetTable {
  std::span<const Asset> assets;
  // SHA-256 of every script of the table (decompressed bytes); they complete the policy of
  // every document. Documents carry no inline script, so there is no per-document list.
  std::span<const common::Sha256> script_digests;
};

// The table generated from the page's build; defined in a source made at build time.
[[nodiscard]] const AssetTable& embedded_asset_table();

// The asset a request path (without its query) names: one trailing "/" removed, percent-
// decoded, empty meaning "index.html"; then the path itself, the path + ".html", the path +
// "/index.html" and finally "/index.html". Fails with "asset not found: <path>" when none
// exists.
[[nodiscard]] common::Expected<const Asset*, std::string> find_asset(const AssetTable& table,
                                                                     std::string_view request_path);

// The decompressed bytes, or none when the stream is damaged.
[[nodiscard]] std::optional<std::string> decompress_asset(const Asset& asset);

// The usual type of the file's kind, from its extension.
[[nodiscard]] std::string_view content_type_of(std::string_view path);

struct AssetResponse {
  std::string bytes;
  std::string_view content_type;
  std::optional<std::string> security_policy;  // documents only
};

// Everything the scheme handler answers for one request; `configured_policy` is the
// application's policy before its script digests are added.
[[nodiscard]] common::Expected<AssetResponse, std::string> serve_asset(const AssetTable& table,
                                                                      std::string_view request_path,
                                                                      std::string_view configured_policy);

}  // namespace orvane::config
