// The update check's release reader and the minisign key and signature readers, with the
// check that a semantic version orders equal to itself.
#include "fuzz_input.hpp"
#include "updater/minisign.hpp"
#include "updater/release.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::updater;
  const auto text = orvane::fuzz::as_text(data, size);

  if (const auto release = read_release(text, "linux-x86_64")) {
    orvane::fuzz::require(compare_versions(release->parsed_version, release->parsed_version) == 0,
                          "a version orders equal to itself");
    orvane::fuzz::require(release->url.starts_with("https://"), "a release's download is https");
  }
  if (const auto version = parse_semantic_version(text)) {
    orvane::fuzz::require(compare_versions(*version, *version) == 0, "a version orders equal to itself");
  }
  (void)parse_public_key(text);
  if (const auto signature = parse_signature(text)) {
    orvane::fuzz::require(signature->trusted_comment.find('\n') == std::string::npos, "a trusted comment is one line");
  }
  return 0;
}
