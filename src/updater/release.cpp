/*
 * Turns the hub's JSON answer into a `Release` and fills in the placeholders of the check address.
 * `read_release` settles the version first, then takes the download from one source, the
 * platform's entry or the top level. `read_download` applies the same checks to both, so neither
 * way in can skip the https test.
 */
#include "updater/release.hpp"

#include "common/json_read.hpp"

namespace orvane::updater {
namespace {

using common::Json;
using common::ObjectReader;

struct Download {
  std::string url;
  std::string signature;
  std::optional<std::uint64_t> size;
};

Download read_download(const Json& value, std::string_view what) {
  const ObjectReader reader(value, what);
  // Braced initialisation runs left to right, so a missing `url` is reported before a missing
  // `signature`.
  Download download{reader.required("url", common::read_string), reader.required("signature", common::read_string),
                    reader.optional("size", common::read_u64)};
  if (!download.url.starts_with("https://"))
    throw common::JsonReadError("the download address is not https").within("url");
  return download;
}

}  // namespace

Platform this_platform() {
#if defined(__linux__) && defined(__x86_64__)
  return {"linux", "x86_64"};
#else
#error "the launcher's update target is known for Linux on x86-64 only"
#endif
}

common::Expected<Release, std::string> read_release(std::string_view body, std::string_view platform_key) {
  return common::read_document(body, [&](const Json& value) {
    const ObjectReader reader(value, "release");
    Release release;
    release.version = reader.required("version", common::read_string);
    const auto parsed = parse_semantic_version(release.version);
    if (!parsed) throw common::JsonReadError("not a semantic version: " + release.version, "version");
    release.parsed_version = *parsed;
    release.notes = reader.optional("notes", common::read_string);
    release.pub_date = reader.optional("pub_date", common::read_string);
    const auto platforms = value.find("platforms");
    const std::string key(platform_key);
    const bool listed = platforms != value.end() && platforms->is_object() && platforms->contains(key);
    Download download;
    // A listed entry is binding: if it is malformed the whole read fails, and the top-level `url`
    // is not tried instead.
    if (listed) {
      try {
        download = read_download(platforms->at(key), "platform entry");
      } catch (const common::JsonReadError& e) {
        throw e.within(key).within("platforms");
      }
    } else if (value.contains("url")) {
      download = read_download(value, "release");
    } else {
      throw common::JsonReadError("no download for the platform " + key);
    }
    release.url = std::move(download.url);
    release.signature = std::move(download.signature);
    release.size = download.size;
    return release;
  });
}

std::string check_address(std::string_view endpoint, const Platform& platform, std::string_view current_version) {
  std::string address(endpoint);
  const auto replace = [&](std::string_view placeholder, std::string_view value) {
    // The search resumes after the inserted value, so a value that contains its own placeholder
    // cannot loop for ever. With "{{arch}}" found at 10 and "x86_64" put in, it goes on from 16.
    for (auto at = address.find(placeholder); at != std::string::npos;
         at = address.find(placeholder, at + value.size()))
      address.replace(at, placeholder.size(), value);
  };
  replace("{{target}}", platform.target);
  replace("{{arch}}", platform.arch);
  replace("{{current_version}}", current_version);
  return address;
}

}  // namespace orvane::updater
