#pragma once
// Removing things below one opened folder without ever following a symbolic link: every
// folder on the way is opened relative to the previous one with O_NOFOLLOW, and a link met
// where something is removed is removed as a link. So a link inside the folder never makes
// a removal reach what lies outside it.
//
// `relative` is made of plain components (no root, no "." or ".."), as `safe_join` with an
// empty root gives them. A link or a non-folder where a folder is needed on the way is
// ELOOP or ENOTDIR; a missing component is ENOENT.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/expected.hpp"

namespace orvane::common {

// An open folder descriptor, closed when the handle goes.
class FolderHandle {
 public:
  explicit FolderHandle(int fd) noexcept : fd_(fd) {}
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&&) = delete;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  [[nodiscard]] int fd() const noexcept { return fd_; }

 private:
  int fd_;
};

// Opens `path` as a folder; a link as its last component is refused (ELOOP or ENOTDIR),
// links among its parents are followed.
[[nodiscard]] Expected<FolderHandle, std::error_code> open_folder_no_follow(const std::filesystem::path& path);

// Opens `path` as a folder, following links on the way and in its place.
[[nodiscard]] Expected<FolderHandle, std::error_code> open_folder(const std::filesystem::path& path);

// Opens the folder `relative` below `folder` (ELOOP or ENOTDIR for a link or a file there).
[[nodiscard]] Expected<FolderHandle, std::error_code> open_folder_below(const FolderHandle& folder,
                                                                        const std::filesystem::path& relative);

// The names in the folder, "." and ".." left out, in listing order.
[[nodiscard]] Expected<std::vector<std::string>, std::error_code> folder_names(const FolderHandle& folder);

// Removes the file or link `relative` (never a folder: EISDIR).
[[nodiscard]] std::error_code remove_file_below(const FolderHandle& folder, const std::filesystem::path& relative);

// Removes `relative` whatever it is: a file or a link alone, a folder with everything in
// it. Goes on after a failure and answers the first one.
[[nodiscard]] std::error_code remove_tree_below(const FolderHandle& folder, const std::filesystem::path& relative);

// Removes the folder `relative` only when it is empty (ENOTEMPTY otherwise; a link is
// ENOTDIR).
[[nodiscard]] std::error_code remove_empty_folder_below(const FolderHandle& folder,
                                                        const std::filesystem::path& relative);

// Removes everything inside the folder itself, which stays. Goes on after a failure and
// answers the first one.
[[nodiscard]] std::error_code remove_contents(const FolderHandle& folder);

}  // namespace orvane::common
