#include "host/single_instance.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace orvane::host {
namespace {

constexpr std::chrono::milliseconds retry_pause{20};

std::optional<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

void set_timeouts(int fd, std::chrono::milliseconds wait) {
  // Zero would mean no limit at all.
  const auto micros = std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
  timeval timeout{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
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

// One line of at most `max_line` bytes before its newline; none for a longer one.
std::optional<std::string> read_line(int fd, std::size_t max_line) {
  std::string line;
  char c = 0;
  while (line.size() <= max_line) {
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

// Tries the running instance: connects, sends the hand-over line, waits up to `wait` for
// its "ok". False when no socket accepts the connection (yet) or no "ok" came.
bool hand_over_to_running(const sockaddr_un& address, const std::string& line, std::chrono::milliseconds wait) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (ok) {
    set_timeouts(fd, wait);
    ok = write_all(fd, line) && read_line(fd, 2) == "ok";
  }
  ::close(fd);
  return ok;
}

// Called by the holder of the lock only, so a socket found at `path` was left by an
// instance that has ended. Returns the listening socket, or -1 (with a line on standard
// error): the process is still the only instance, but later starts find no one to hand
// over to and end.
int listen_on(const std::filesystem::path& path, const sockaddr_un& address) {
  ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0) {
    return fd;
  }
  const int error = errno;
  if (fd >= 0) ::close(fd);
  std::fprintf(stderr, "instance unique : transmission aux démarrages suivants indisponible : %s\n",
               std::strerror(error));
  return -1;
}

}  // namespace

std::filesystem::path instance_socket_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime != nullptr && runtime[0] == '/'
                                     ? std::filesystem::path(runtime) / "orvane-valtrek"
                                     : std::filesystem::path("/tmp") / ("orvane-valtrek-" + std::to_string(::getuid()));
  return folder / "instance.sock";
}

Claim SingleInstance::claim(const HandOver& hand_over, Receiver receive, const HandOverWait& wait) {
  const auto path = instance_socket_path();
  const auto address = address_of(path);
  if (!address) {
    std::fprintf(stderr, "instance unique indisponible : chemin %s trop long\n", path.c_str());
    return {};
  }
  if (auto folder = ensure_private_folder(path.parent_path()); !folder) {
    std::fprintf(stderr, "instance unique indisponible : %s\n", folder.error().c_str());
    return {};
  }
  const std::string line = core::hand_over_line(hand_over) + "\n";
  // The running instance would read no more than its limit and never answer.
  const bool fits = line.size() - 1 <= core::max_hand_over_line;
  const auto deadline = std::chrono::steady_clock::now() + wait.patience;
  for (;;) {
    auto lock = InstanceLock::try_take(path.parent_path() / "instance.lock");
    if (!lock) {
      std::fprintf(stderr, "instance unique indisponible : %s\n", lock.error().c_str());
      return {};
    }
    if (*lock) {
      const int fd = listen_on(path, *address);
      return {ClaimOutcome::first,
              std::unique_ptr<SingleInstance>(new SingleInstance(std::move(**lock), fd, path, std::move(receive)))};
    }
    if (!fits) {
      std::fprintf(stderr, "%s\n", hand_over_too_long_text);
      return {ClaimOutcome::too_long, nullptr};
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (hand_over_to_running(*address, line, left)) return {ClaimOutcome::handed_over, nullptr};
    // The holder may still be binding its socket, or may just have ended: try again.
    wait.sleeper->sleep_for(std::min(retry_pause, left), {});
  }
  std::fprintf(stderr, "instance unique : le launcher déjà lancé ne répond pas\n");
  return {ClaimOutcome::unanswered, nullptr};
}

SingleInstance::SingleInstance(InstanceLock lock, int fd, std::filesystem::path path, Receiver receive)
    : lock_(std::move(lock)), fd_(fd), path_(std::move(path)), receive_(std::move(receive)) {
  if (fd_ >= 0) thread_ = std::thread([this] { serve(); });
}

SingleInstance::~SingleInstance() {
  if (fd_ < 0) return;
  stopping_ = true;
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
    set_timeouts(client, std::chrono::seconds(2));
    if (auto line = read_line(client, core::max_hand_over_line)) {
      if (auto hand_over = core::parse_hand_over(*line)) {
        receive_(std::move(*hand_over));
        write_all(client, "ok\n");
      }
    }
    ::close(client);
  }
}

}  // namespace orvane::host
