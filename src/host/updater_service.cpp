/*
 * Runs launcher update checks and installs one at a time on a worker thread, and hands each result
 * back to the main thread. A shared state block carries the settings, the busy flag and the last
 * offered release, and the lambdas hold it by shared pointer, so a posted answer can still run
 * after the service is gone. A successful check stores the release under a new id; an install must
 * name that id and works from a copy of the release. The busy flag goes up before a worker starts
 * and comes down in its posted answer, just before the page's call is settled.
 */
#include "host/updater_service.hpp"

#include <cstdio>
#include <optional>

#include "common/clock.hpp"
#include "common/json_write.hpp"
#include "host/main_thread.hpp"
#include "core/page_message.hpp"
#include "updater/program_update.hpp"
#include "updater/progress_coalescer.hpp"
#include "updater/temporary_file.hpp"
#include "updater/update_check.hpp"

namespace orvane::host {

// Everything but `settings`, `program` and `emit` is touched on the main thread only.
struct UpdaterService::State {
  config::UpdaterSettings settings;
  // Set in the constructor and only read afterwards, which is why workers may read it without a
  // lock.
  std::string current_version;
  common::Expected<std::filesystem::path, std::string> program = common::Unexpected(std::string());
  EmitEvent emit;
  bool busy = false;
  std::uint64_t last_id = 0;
  // Holds one offer at a time: after two checks that each find a release, ids 1 and 2, only 2 can
  // be installed. A check that fails or finds nothing leaves the earlier offer in place.
  std::optional<std::pair<std::uint64_t, updater::Release>> kept;
};

namespace {

constexpr std::chrono::milliseconds progress_interval{100};
constexpr std::string_view channel_prefix = "updater://";

std::string offer_json(std::uint64_t id, const updater::Release& release, const std::string& current) {
  common::OrderedJson offer;
  offer["id"] = id;
  offer["version"] = release.version;
  offer["currentVersion"] = current;
  offer["date"] = release.pub_date ? common::OrderedJson(*release.pub_date) : common::OrderedJson(nullptr);
  offer["body"] = release.notes ? common::OrderedJson(*release.notes) : common::OrderedJson(nullptr);
  return common::write_compact(offer);
}

// With no datum, "Started" still carries an empty object, {"event":"Started","data":{}}, while
// "Finished" has no data key.
std::string progress_json(std::string_view event, std::optional<std::pair<std::string, std::uint64_t>> datum) {
  common::OrderedJson data = common::OrderedJson::object();
  if (datum) data.emplace(datum->first, datum->second);
  common::OrderedJson payload = common::OrderedJson::object();
  payload.emplace("event", event);
  if (datum || event == "Started") payload.emplace("data", std::move(data));
  return common::write_compact(payload);
}

// The `id` the page names, when it is a whole number.
std::optional<std::uint64_t> kept_id(const common::Json& args) {
  if (!args.is_object() || !args.contains("id")) return std::nullopt;
  const common::Json& id = args["id"];
  // A negative number, a fraction such as 1.5 or a string gives no id, which the caller then
  // treats as a mismatch.
  if (!id.is_number_unsigned()) return std::nullopt;
  return id.get<std::uint64_t>();
}

}  // namespace

UpdaterService::UpdaterService(config::UpdaterSettings settings, std::string current_version,
                               common::Expected<std::filesystem::path, std::string> program, EmitEvent emit)
    : state_(std::make_shared<State>()) {
  state_->settings = std::move(settings);
  state_->current_version = std::move(current_version);
  state_->program = std::move(program);
  state_->emit = std::move(emit);
}

UpdaterService::~UpdaterService() = default;  // the jthread asks its work to stop, then joins

// Main thread only, and the caller must have seen `busy` false: assigning to a jthread that is
// still running would stop it and block here until it ends.
void UpdaterService::start_work(std::function<void(std::stop_token)> work) {
  state_->busy = true;
  // The previous worker has posted its answer, so joining it here does not wait.
  worker_ = std::jthread(std::move(work));
}

void UpdaterService::check(core::PendingCall reply) {
  if (state_->busy) return reply.reject("une mise à jour du launcher est déjà en cours");
  // std::function needs a copyable callable, and both this lambda and the posted one use the
  // reply, hence the shared pointer.
  start_work([state = state_, reply = std::make_shared<core::PendingCall>(std::move(reply))](std::stop_token) {
    // The page checks at every start: the downloads a killed launcher left beside the
    // program go then, while no install of this process runs.
    if (state->program) updater::remove_leftovers_beside(*state->program);
    const auto current = updater::parse_semantic_version(state->current_version);
    const updater::Platform platform = updater::this_platform();
    const std::string address = updater::check_address(state->settings.endpoint, platform, state->current_version);
    auto found = [&]() -> common::Result<std::optional<updater::Release>> {
      if (!current) return common::fail_message("version du launcher illisible : " + state->current_version);
      auto client = common::http_client();
      if (!client) return common::fail(std::move(client).error());
      return updater::check_for_update(*client, address, platform.key(), *current);
    }();
    // Mutable because the release is moved out of `found` into `kept` at the end.
    post_to_main([state, reply, found = std::move(found)]() mutable {
      state->busy = false;
      if (!found) {
        std::fprintf(stderr, "vérification de mise à jour impossible : %s\n", found.error().display().c_str());
        return reply->reject(found.error().display());
      }
      // The outer value is success and the inner one is the release: an empty inner value means
      // nothing to offer.
      if (!*found) return reply->resolve("null");
      // Incremented before use, so the first offer is 1 and 0 is never a valid id.
      const std::uint64_t id = ++state->last_id;
      // The JSON must be built before the next line moves the release away.
      reply->resolve(offer_json(id, **found, state->current_version));
      state->kept.emplace(id, std::move(**found));
    });
  });
}

void UpdaterService::download_and_install(const common::Json& args, core::PendingCall reply) {
  const auto channel = core::string_member(args, "onEvent");
  // The page chooses the event name, so the prefix keeps it from making the host emit progress
  // under another kind of event.
  if (!channel || !channel->starts_with(channel_prefix))
    return reply.reject("argument onEvent manquant pour plugin:updater|download_and_install");
  // An absent id compares unequal to any kept id, so it is refused here as well.
  if (!state_->kept || kept_id(args) != state_->kept->first)
    return reply.reject("aucune mise à jour proposée sous cet identifiant");
  if (state_->busy) return reply.reject("une mise à jour du launcher est déjà en cours");
  if (!state_->program) return reply.reject("mise à jour impossible : " + state_->program.error());
  start_work([state = state_, release = state_->kept->second, channel = *channel,
              reply = std::make_shared<core::PendingCall>(std::move(reply))](std::stop_token stop) {
    const auto emit = [&](std::string_view event, std::optional<std::pair<std::string, std::uint64_t>> datum) {
      state->emit(channel, progress_json(event, std::move(datum)));
    };
    updater::ProgressCoalescer coalescer(common::system_steady_clock(), progress_interval, [&](std::uint64_t bytes) {
      emit("Progress", std::pair{"chunkLength", bytes});
    });
    const updater::DownloadProgress progress{
        [&](std::optional<std::uint64_t> expected) {
          // When the download's size is unknown, "Started" goes out without contentLength.
          emit("Started", expected ? std::optional(std::pair<std::string, std::uint64_t>{"contentLength", *expected})
                                   : std::nullopt);
        },
        [&](std::uint64_t bytes) { coalescer.add(bytes); }, stop};
    auto installed = [&]() -> common::Status {
      const auto current = updater::parse_semantic_version(state->current_version);
      if (!current) return common::fail_message("version du launcher illisible : " + state->current_version);
      return updater::install_release(common::download_options(), release,
                                      updater::UpdateTarget{*state->program, *current, state->settings.public_key},
                                      progress);
    }();
    // Bytes still held by the coalescer must go out before "Finished"; this also runs when the
    // install failed.
    coalescer.flush();
    // A failed install sends no closing event: the page learns of it from the rejected call alone.
    if (installed) emit("Finished", std::nullopt);
    post_to_main([state, reply, installed = std::move(installed)] {
      // `kept` is not cleared, so the page may ask for the same id again, for instance after a
      // failed download.
      state->busy = false;
      if (!installed) return reply->reject(installed.error().display());
      reply->resolve("null");
    });
  });
}

}  // namespace orvane::host
