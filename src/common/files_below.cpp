/*
 * Opens, lists and deletes through directory descriptors. Each function that takes a relative path
 * first has locate turn it into a parent descriptor and a last name, then acts on that pair.
 * Deleting a tree is a mutual recursion: remove_tree_at opens a folder and hands it to
 * remove_contents, which lists the names and calls remove_tree_at on each. System failures come
 * back as the errno value of the call that failed.
 */
#include "common/files_below.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::common {
namespace fs = std::filesystem;

namespace {

// O_NOFOLLOW only guards the last component of the path given to the open, which is why locate
// opens one component at a time.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Call it straight after the failing call: a later library call may change errno.
std::error_code last_error() noexcept { return {errno, std::generic_category()}; }

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder that holds the last component of a relative path, opened step by step.
struct Location {
  std::optional<FolderHandle> opened;  // none while the path has a single component
  // Borrowed from the caller's folder or from `opened`, so it is valid only while both live.
  int fd = -1;
  std::string name;
};

// "a/b/c" opens a, then b below it, and gives b's descriptor with the name "c". "c" alone opens
// nothing and gives the caller's descriptor. Whether the last component exists is left to the
// caller's next call.
Expected<Location, std::error_code> locate(const FolderHandle& folder, const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& part : relative) parts.push_back(part.string());
  const auto plain = [](const std::string& part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos;
  };
  // A trailing slash makes an empty last part, so "a/" is refused just as "../a" is.
  if (parts.empty() || relative.has_root_path() || !std::ranges::all_of(parts, plain))
    return Unexpected(std::make_error_code(std::errc::invalid_argument));
  Location at;
  at.fd = folder.fd();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int fd = ::openat(at.fd, parts[i].c_str(), folder_flags);
    if (fd < 0) return Unexpected(last_error());
    // Closes the previous folder, which is no longer needed once its child is open.
    at.opened.emplace(fd);
    at.fd = fd;
  }
  at.name = std::move(parts.back());
  return at;
}

std::error_code remove_tree_at(int parent, const std::string& name) {
  struct stat info {};
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (!S_ISDIR(info.st_mode)) return ::unlinkat(parent, name.c_str(), 0) == 0 ? std::error_code() : last_error();
  const int fd = ::openat(parent, name.c_str(), folder_flags);
  if (fd < 0) return last_error();
  // The temporary handle is closed at the end of this statement, before the folder itself is
  // removed.
  std::error_code first = remove_contents(FolderHandle(fd));
  // Tried even after a failure inside, but the earlier error wins: the ENOTEMPTY that leftovers
  // cause here would hide the real reason.
  if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && !first) first = last_error();
  return first;
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

Expected<FolderHandle, std::error_code> open_folder_no_follow(const fs::path& path) {
  const int fd = ::open(path.c_str(), folder_flags);
  if (fd < 0) return Unexpected(last_error());
  return FolderHandle(fd);
}

Expected<FolderHandle, std::error_code> open_folder(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Unexpected(last_error());
  return FolderHandle(fd);
}

Expected<FolderHandle, std::error_code> open_folder_below(const FolderHandle& folder, const fs::path& relative) {
  auto at = locate(folder, relative);
  if (!at) return Unexpected(at.error());
  const int fd = ::openat(at->fd, at->name.c_str(), folder_flags);
  if (fd < 0) return Unexpected(last_error());
  return FolderHandle(fd);
}

std::error_code remove_file_below(const FolderHandle& folder, const fs::path& relative) {
  auto at = locate(folder, relative);
  if (!at) return at.error();
  if (::unlinkat(at->fd, at->name.c_str(), 0) != 0) return last_error();
  return {};
}

std::error_code remove_tree_below(const FolderHandle& folder, const fs::path& relative) {
  auto at = locate(folder, relative);
  if (!at) return at.error();
  return remove_tree_at(at->fd, at->name);
}

std::error_code remove_empty_folder_below(const FolderHandle& folder, const fs::path& relative) {
  auto at = locate(folder, relative);
  if (!at) return at.error();
  if (::unlinkat(at->fd, at->name.c_str(), AT_REMOVEDIR) != 0) return last_error();
  return {};
}

Expected<std::vector<std::string>, std::error_code> folder_names(const FolderHandle& folder) {
  // A descriptor of its own, so that the listing does not move the caller's offset.
  const int fd = ::openat(folder.fd(), ".", folder_flags);
  if (fd < 0) return Unexpected(last_error());
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    // Saved before close can change errno. The descriptor is still ours to close, as fdopendir
    // takes it over only on success.
    const std::error_code error = last_error();
    ::close(fd);
    return Unexpected(error);
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return Unexpected(last_error());
      return names;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
}

std::error_code remove_contents(const FolderHandle& folder) {
  // Listed whole first: removing entries while reading the listing may skip some.
  auto names = folder_names(folder);
  if (!names) return names.error();
  std::error_code first;
  for (const auto& name : *names) {
    const std::error_code error = remove_tree_at(folder.fd(), name);
    // An entry that vanished since the listing is already gone, which is the result wanted.
    if (error && error != std::errc::no_such_file_or_directory && !first) first = error;
  }
  return first;
}

}  // namespace orvane::common
