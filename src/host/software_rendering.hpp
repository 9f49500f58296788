#pragma once
// Whether the web views would draw with the processor alone: no GPU render node can be
// opened (a container, a virtual machine without 3D, a virtual display), or Mesa is told to
// render in software (LIBGL_ALWAYS_SOFTWARE set to 1, true, yes or y). WebKit's
// accelerated path then runs on Mesa's software rasteriser, which spends several cores on
// each animated frame of the page and compiles its shaders at a first start; drawing
// without hardware acceleration costs far less there.

#include <filesystem>

namespace orvane::host {

// `dri_folder` holds the DRM device nodes; `always_software` is LIBGL_ALWAYS_SOFTWARE's value
// (null when unset).
[[nodiscard]] bool renders_in_software(const std::filesystem::path& dri_folder, const char* always_software);

// The same for this machine and environment.
[[nodiscard]] bool renders_in_software();

}  // namespace orvane::host
