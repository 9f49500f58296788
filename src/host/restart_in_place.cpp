#include "host/restart_in_place.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace orvane::host {

common::Expected<std::filesystem::path, std::string> running_program_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return common::Unexpected("chemin du programme illisible : " + error.message());
  return path;
}

common::Expected<void, std::string> close_descriptors_on_exec() {
  // Libraries open descriptors without the flag (random sources, /proc readers), and the
  // process may have inherited some: walk them all rather than trust each opener.
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return common::Unexpected(std::string("/proc/self/fd illisible : ") + std::strerror(errno));
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{} || fd <= STDERR_FILENO ||
        fd == own) {
      continue;
    }
    const int flags = ::fcntl(fd, F_GETFD);
    // A descriptor closed meanwhile by another thread is gone either way.
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  ::closedir(folder);
  return {};
}

std::string exec_in_place(const std::filesystem::path& program, const std::vector<std::string>& args) {
  if (auto closed = close_descriptors_on_exec(); !closed) return closed.error();
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // What this image wrote to its buffered streams would be lost with it.
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  return "exécution de " + program.string() + " impossible : " + std::strerror(errno);
}

}  // namespace orvane::host
