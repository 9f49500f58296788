#pragma once
// The support archive: "orvane-journaux-{seconds}.zip" in the player's Downloads folder (else
// the data folder), holding "launcher.txt" (the launcher's version, the signed-in player and
// the time of the last launch) and the installation's logs, crash reports and fatal-error
// logs with every secret masked (`log_masking.hpp`), in their content and in their names.
// Nothing is sent anywhere.
//
// Every entry is Deflate at level 6, dated 1 January 1980 00:00:00, Unix mode 100644, named
// in UTF-8, without encryption; the archive has no comment. The zip writer builds the
// archive under a temporary name beside it and renames it into place once complete, so a
// failed export leaves no archive behind, and each export first removes the work files that
// killed ones left (`archive_leftovers.hpp`). Files are streamed: see `MaskingLimits` for
// what is taken of each.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.hpp"
#include "common/command_error.hpp"
#include "launch/crash_detection.hpp"
#include "support/log_masking.hpp"

namespace orvane::support {

struct SupportArchiveInput {
  std::filesystem::path root;        // the installation folder, where the game runs
  std::vector<std::string> secrets;  // masked wherever they occur: every token the launcher holds
  std::optional<std::pair<std::string, std::string>> player;  // name and UUID
};

struct SupportArchiveServices {
  const common::WallClock& clock;
  const launch::LastLaunch& launches;
  // The Downloads folder when it exists.
  std::function<std::optional<std::filesystem::path>()> downloads_folder;
  // The data folder, or its error.
  std::function<common::Result<std::filesystem::path>()> data_folder;
  MaskingLimits limits{};
};

// The text of "launcher.txt": the version line, "Joueur : {}" and "UUID : {}" with a player,
// and "Partie lancée à {} (secondes Unix)" after a launch at or after 1970.
[[nodiscard]] std::string identification_text(const SupportArchiveInput& input,
                                              const std::optional<launch::LaunchTime>& last_launch);

// Builds the archive and returns its path. Blocks; run it on the blocking pool. Fails with
// "aucun journal à partager" when there is nothing to pack (and then creates nothing), the
// data folder's error, "io: {}" when the folder cannot be created or a file cannot be read,
// or the zip writer's text.
[[nodiscard]] common::Result<std::filesystem::path> build_support_archive(const SupportArchiveInput& input,
                                                                          const SupportArchiveServices& services);

}  // namespace orvane::support
