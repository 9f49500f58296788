#pragma once
// One launcher per user session. The running instance holds an exclusive lock (see
// instance_lock.hpp) for its whole life; the lock alone decides who runs. Beside the lock,
// in the same private (0700) folder, it listens on a Unix socket that only carries the
// hand-over: a later start connects, hands over its command line and working folder as one
// JSON line, waits for "ok" and ends. Works without a session bus.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/sleeper.hpp"
#include "host/instance_lock.hpp"
#include "core/hand_over.hpp"

namespace orvane::host {

using core::HandOver;

// $XDG_RUNTIME_DIR/orvane-valtrek/instance.sock, else /tmp/orvane-valtrek-<uid>/instance.sock.
// The lock file, instance.lock, lies in the same folder.
[[nodiscard]] std::filesystem::path instance_socket_path();

// How a start goes on once it has looked for the running instance.
enum class ClaimOutcome {
  first,        // this process is the running instance: it goes on and opens its window
  handed_over,  // the running instance took the command line: this start ends (exit 0)
  unanswered,   // an instance holds the lock but did not take the hand-over: this start ends
  too_long,     // an instance holds the lock but the hand-over is over its limit: this start ends
};

// What a start whose hand-over is over the limit writes to standard error.
inline constexpr const char* hand_over_too_long_text =
    "instance unique : la ligne de commande (lien compris) dépasse 64 Kio et n'a pas été transmise au launcher "
    "déjà lancé";

// How a start waits for the holder of the lock to take its hand-over.
struct HandOverWait {
  // How long it keeps trying. A holder still binding its socket is retried; one that has
  // not answered by then is left running, never replaced.
  std::chrono::milliseconds patience{5000};
  // Paces the retries.
  common::Sleeper* sleeper = &common::system_sleeper();
};

class SingleInstance;

struct Claim {
  ClaimOutcome outcome = ClaimOutcome::first;
  // With `first` only: the guard, to keep for the life of the process. Empty when the
  // instance folder cannot be used; the launcher then runs without guard.
  std::unique_ptr<SingleInstance> guard;
};

class SingleInstance {
 public:
  using Receiver = std::function<void(HandOver)>;

  // Takes the lock and becomes the running instance, calling `receive` on its own thread
  // for each later start; or, when another process holds the lock, hands it `hand_over`.
  // When the folder cannot be used at all, the launcher still runs, without the guard (a
  // line on standard error says why).
  [[nodiscard]] static Claim claim(const HandOver& hand_over, Receiver receive, const HandOverWait& wait = {});

  // Stops listening, removes the socket, then gives the lock up.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(InstanceLock lock, int fd, std::filesystem::path path, Receiver receive);
  void serve();

  InstanceLock lock_;
  int fd_;  // the listening socket, -1 when it could not be set up
  std::filesystem::path path_;
  Receiver receive_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace orvane::host
