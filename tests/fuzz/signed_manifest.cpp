// The hub's signed envelope (verification under the built-in key) and the manifest and
// version-list readers with the checks every accepted manifest passes.
#include "modpack/signed_manifest.hpp"

#include "fuzz_input.hpp"
#include "modpack/manifest.hpp"
#include "modpack/manifest_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::modpack;
  const auto text = orvane::fuzz::as_text(data, size);

  (void)verify_signed_manifest(text);

  // A random body never verifies, so the readers behind the signature get the input too.
  if (const auto manifest = read_manifest(text)) {
    (void)validate_manifest(*manifest);
    (void)collect_optional_mods(manifest->files);
  }
  if (const auto versions = read_versions_list(text)) {
    const auto again = read_versions_list(write_versions_list(*versions));
    orvane::fuzz::require(again && *again == *versions, "a written version list reads back unchanged");
  }
  return 0;
}
