// The game's metadata readers: version list, version file, asset index, runtime catalogue
// and runtime manifest, and the version profile the launch reads.
#include "fuzz_input.hpp"
#include "minecraft/metadata.hpp"
#include "minecraft/version_profile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::minecraft;
  const auto text = orvane::fuzz::as_text(data, size);

  (void)read_version_manifest(text);
  (void)read_version_json(text);
  (void)read_asset_index(text);
  (void)read_runtime_manifest(text);
  if (const auto catalogue = read_runtime_catalogue(text)) (void)catalogue->find("linux", "java-runtime-delta");
  if (const auto profile = read_version_profile_text(text)) {
    // The launch keeps the arguments and rules as read and writes them out again.
    if (profile->arguments) {
      for (const auto& value : profile->arguments->game) (void)value.dump();
      for (const auto& value : profile->arguments->jvm) (void)value.dump();
    }
    for (const auto& library : profile->libraries) {
      if (library.rules) {
        for (const auto& rule : *library.rules) (void)rule.dump();
      }
    }
  }
  return 0;
}
