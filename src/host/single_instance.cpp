#include "host/single_instance.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/json_read.hpp"
#include "common/json_write.hpp"

namespace orvane::host {
namespace {

constexpr std::size_t max_line = 64 * 1024;

bool private_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::optional<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

void set_timeouts(int fd, int seconds) {
  timeval timeout{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> read_line(int fd) {
  std::string line;
  char c = 0;
  while (line.size() < max_line) {
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

enum class Contact { handed_over, nobody, failed };

// Tries the running instance: connects, sends the hand-over, waits for its "ok".
Contact contact_running(const sockaddr_un& address, const HandOver& hand_over) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Contact::failed;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    return error == ENOENT || error == ECONNREFUSED ? Contact::nobody : Contact::failed;
  }
  set_timeouts(fd, 5);
  common::OrderedJson message{{"args", hand_over.args}, {"cwd", hand_over.cwd}};
  const bool ok = write_all(fd, common::write_compact(message) + "\n") && read_line(fd) == "ok";
  ::close(fd);
  return ok ? Contact::handed_over : Contact::failed;
}

}  // namespace

std::filesystem::path instance_socket_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime != nullptr && runtime[0] == '/'
                                     ? std::filesystem::path(runtime) / "orvane-valtrek"
                                     : std::filesystem::path("/tmp") / ("orvane-valtrek-" + std::to_string(::getuid()));
  return folder / "instance.sock";
}

std::optional<std::unique_ptr<SingleInstance>> SingleInstance::claim(const HandOver& hand_over, Receiver receive) {
  const auto path = instance_socket_path();
  const auto address = address_of(path);
  if (!address || !private_folder(path.parent_path())) {
    std::fprintf(stderr, "instance unique indisponible : dossier %s inutilisable\n", path.parent_path().c_str());
    return std::unique_ptr<SingleInstance>();
  }
  // Two tries: a start racing another one for a stale socket contacts the winner.
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (contact_running(*address, hand_over)) {
      case Contact::handed_over:
        return std::nullopt;
      case Contact::failed:
        std::fprintf(stderr, "instance unique : l'instance en cours ne répond pas, démarrage d'une nouvelle\n");
        [[fallthrough]];
      case Contact::nobody:
        break;
    }
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 && ::listen(fd, 8) == 0) {
      return std::unique_ptr<SingleInstance>(new SingleInstance(fd, path, std::move(receive)));
    }
    ::close(fd);
  }
  std::fprintf(stderr, "instance unique indisponible : %s\n", std::strerror(errno));
  return std::unique_ptr<SingleInstance>();
}

SingleInstance::SingleInstance(int fd, std::filesystem::path path, Receiver receive)
    : fd_(fd), path_(std::move(path)), receive_(std::move(receive)) {
  thread_ = std::thread([this] { serve(); });
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  if (stopping_.exchange(true)) return;
  ::shutdown(fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
  ::unlink(path_.c_str());
}

void SingleInstance::serve() {
  while (!stopping_) {
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) continue;
      return;
    }
    set_timeouts(client, 2);
    if (auto line = read_line(client)) {
      if (auto hand_over = lib::parse_hand_over(*line)) {
        receive_(std::move(*hand_over));
        write_all(client, "ok\n");
      }
    }
    ::close(client);
  }
}

}  // namespace orvane::host
