/*
 * Resolves the per-user data folders from environment variables. Both public functions share one
 * rule, which tries the specific variable and then the home folder, and the lookup is passed in so
 * that the rule does not depend on the real environment. Nothing here checks that the folder
 * exists.
 */
#include <cstdlib>

#include "platform/folders.hpp"

namespace orvane::platform {
namespace {

std::optional<std::filesystem::path> absolute_variable(const EnvironmentLookup& env, std::string_view name) {
  auto value = env(name);
  // An empty or relative value counts as unset, so XDG_CONFIG_HOME=conf with HOME=/home/a gives
  // /home/a/.config.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

// An absolute $<variable>, else $HOME joined with `fallback`.
std::optional<std::filesystem::path> xdg_folder(const EnvironmentLookup& env, std::string_view variable,
                                                const char* fallback) {
  if (auto folder = absolute_variable(env, variable)) return folder;
  if (auto home = absolute_variable(env, "HOME")) return *home / fallback;
  return std::nullopt;
}

}  // namespace

EnvironmentLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // A string_view need not end in a null character, so getenv gets a copy that does.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> roaming_app_data_folder(const EnvironmentLookup& env) {
  return xdg_folder(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> local_app_data_folder(const EnvironmentLookup& env) {
  return xdg_folder(env, "XDG_DATA_HOME", ".local/share");
}

}  // namespace orvane::platform
