// One installation run in a process of its own, for the crash-safety test: the settings come
// from ORVANE_SETTINGS and the data folder from XDG_CONFIG_HOME, as for the launcher. Each
// "install-progress" event is printed on its own line as it is sent, so that the test can
// kill the process at chosen points of the run. Exits with 0 after a successful run, 1 with
// the error on standard error otherwise.

#include <cstdio>
#include <functional>
#include <string>

#include "core/app.hpp"
#include "fakes/fake_app.hpp"
#include "installation/install_run.hpp"
#include "launch/running_game.hpp"

namespace {

// Records like the tests' host, and prints each event on its own line as it is sent.
class PrintingHost final : public orvane::testing::RecordingHost {
 public:
  void emit_event(std::string_view event, std::string payload_json) override {
    std::printf("%.*s %s\n", static_cast<int>(event.size()), event.data(), payload_json.c_str());
    std::fflush(stdout);
  }
};

// The run is the only work of this process: everything runs where it is posted, and no
// timer is needed.
class InlineRunner final : public orvane::core::TaskRunner {
 public:
  void post_blocking(std::function<void()> work) override { work(); }
  void post_async(std::function<void()> work) override { work(); }
  orvane::core::TimerHandle after(std::chrono::milliseconds, std::function<void()>) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install_child <install dir>\n");
    return 2;
  }
  PrintingHost host;
  InlineRunner tasks;
  const orvane::testing::SwitchedGame game;
  orvane::core::App app(host, tasks, game);
  const orvane::installation::InstallServices services{.game = orvane::launch::system_game_probe()};
  auto outcome = orvane::installation::run_install(app, services, argv[1], std::nullopt, false);
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().display().c_str());
    return 1;
  }
  std::printf("done %s\n", outcome->version.c_str());
  return 0;
}
