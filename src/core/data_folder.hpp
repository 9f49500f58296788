#pragma once
// The per-user data folder "VozudaDezuzud" in the roaming application-data folder, and the
// paths of its files. Nothing here creates or tests the folder; each writer creates it.

#include <filesystem>

#include "common/command_error.hpp"

namespace orvane::core {

inline constexpr const char* data_folder_missing_text = "dossier de données introuvable";

[[nodiscard]] common::Result<std::filesystem::path> app_data_dir();
[[nodiscard]] common::Result<std::filesystem::path> legal_json_path();
[[nodiscard]] common::Result<std::filesystem::path> legal_history_path();
[[nodiscard]] common::Result<std::filesystem::path> install_json_path();
[[nodiscard]] common::Result<std::filesystem::path> desktop_json_path();
[[nodiscard]] common::Result<std::filesystem::path> windows_json_path();
[[nodiscard]] common::Result<std::filesystem::path> notified_json_path();

}  // namespace orvane::core
