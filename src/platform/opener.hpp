#pragma once
// Showing a folder in the desktop's file manager.

#include <filesystem>

#include "common/command_error.hpp"

namespace orvane::platform {

class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // Asks the desktop to show the folder; the folder is not checked first. Fails with the
  // opener's own error text. Safe from any thread.
  [[nodiscard]] virtual common::Status open_folder(const std::filesystem::path& folder) const = 0;
};

// The desktop's opener.
[[nodiscard]] const FolderOpener& desktop_opener();

}  // namespace orvane::platform
