/*
 * Checks when rendering is taken to be done in software, from a device folder and the text of a
 * Mesa variable. The folders are made up in the test's temporary space, so the result does not
 * depend on the machine's graphics card.
 */
#include "host/software_rendering.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orvane::host {
namespace {

// A device folder holding the named entries (plain files stand in for the nodes).
std::filesystem::path dri_folder(const char* name, std::initializer_list<const char*> entries) {
  const auto folder = std::filesystem::path(testing::TempDir()) / name;
  // Clears what an earlier run left, since an old render node would change the answer.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* entry : entries) std::ofstream(folder / entry) << "";
  return folder;
}

TEST(SoftwareRendering, GpuOnlyWithAnOpenableRenderNodeAndMesaNotToldOtherwise) {
  const auto with_gpu = dri_folder("dri-gpu", {"card0", "renderD128"});
  const auto display_only = dri_folder("dri-card", {"card0"});
  struct Case {
    std::filesystem::path folder;
    const char* always_software;
    bool software;
  };
  // Hardware needs both conditions: a `renderD` entry and no true value in the variable. A `card0`
  // alone or a missing folder gives software even when the variable is unset.
  const Case cases[] = {
      {with_gpu, nullptr, false},
      {with_gpu, "0", false},
      {with_gpu, "false", false},
      {with_gpu, "maybe", false},  // Mesa reads anything else as unset
      {with_gpu, "1", true},
      {with_gpu, "TRUE", true},
      {with_gpu, "y", true},
      {display_only, nullptr, true},
      {with_gpu / "missing", nullptr, true},
  };
  for (const auto& [folder, always_software, software] : cases) {
    EXPECT_EQ(renders_in_software(folder, always_software), software)
        << folder << " LIBGL_ALWAYS_SOFTWARE=" << (always_software == nullptr ? "(unset)" : always_software);
  }
}

}  // namespace
}  // namespace orvane::host
