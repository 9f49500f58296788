#pragma once
// The host's update service behind "plugin:updater|check" and
// "plugin:updater|download_and_install". The check asks the hub on a worker thread and
// keeps the release it found; the page gets the release's id and version, and may later
// ask to install that id only: no address or file from the page is ever used. Answers and
// progress events reach the page on the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/expected.hpp"
#include "common/json_read.hpp"
#include "config/app_context.hpp"
#include "core/pending_call.hpp"

namespace orvane::host {

class UpdaterService {
 public:
  // Sends a named event with a JSON payload to the windows listening to it; any thread.
  using EmitEvent = std::function<void(std::string event, std::string payload_json)>;

  // `program` is the running program's path as read at start, or why it could not be read.
  UpdaterService(config::UpdaterSettings settings, std::string current_version,
                 common::Expected<std::filesystem::path, std::string> program, EmitEvent emit);
  // Asks a running download to stop, and waits for the worker.
  ~UpdaterService();
  UpdaterService(const UpdaterService&) = delete;
  UpdaterService& operator=(const UpdaterService&) = delete;

  // Main thread. Resolves with null, or with {id, version, currentVersion, date, body} for a
  // newer release; rejects with the cause (the page shows nothing of it).
  void check(core::PendingCall reply);
  // Main thread. `args`: `id`, the id of the kept release, and `onEvent`, the event name
  // ("updater://" and more) on which the progress goes: {"event":"Started","data":
  // {"contentLength"?}}, {"event":"Progress","data":{"chunkLength"}} and {"event":"Finished"}.
  // Resolves with null once the new program is in place; rejects with a French text.
  void download_and_install(const common::Json& args, core::PendingCall reply);

 private:
  struct State;
  void start_work(std::function<void(std::stop_token)> work);

  std::shared_ptr<State> state_;
  std::jthread worker_;
};

}  // namespace orvane::host
