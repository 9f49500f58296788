#pragma once
// Showing a folder, or a file selected in its folder, in the desktop's file manager.

#include <filesystem>
#include <memory>

#include "common/command_error.hpp"

namespace orvane::platform {

class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // Asks the desktop to show the folder; the folder is not checked first. Fails with the
  // opener's own error text. Safe from any thread.
  [[nodiscard]] virtual common::Status open_folder(const std::filesystem::path& folder) const = 0;
};

// An opener that runs "{program} open -- {folder}" and waits for it: a zero exit is success,
// otherwise its error output (or "impossible d'ouvrir {folder}") is the error.
[[nodiscard]] std::unique_ptr<FolderOpener> program_folder_opener(std::filesystem::path program);

// The desktop's opener: the program opener of "/usr/bin/gio".
[[nodiscard]] const FolderOpener& desktop_opener();

// Shows the file selected in the desktop's file manager (the freedesktop file-manager
// service's ShowItems on the session bus), else opens its folder with `fallback`. Fails
// when both fail. Blocks for at most a few seconds; safe from any thread.
[[nodiscard]] common::Status reveal_file(const std::filesystem::path& file,
                                         const FolderOpener& fallback = desktop_opener());

}  // namespace orvane::platform
