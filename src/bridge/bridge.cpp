#include "bridge/bridge.hpp"

#include "common/json_write.hpp"
#include "common/text.hpp"

namespace orvane::bridge {
namespace {

constexpr std::string_view event_prefix = "bridge-";

bool is_stored_topic(std::string_view topic) { return topic == "chat" || topic == "optimization"; }

}  // namespace

bool Bridge::send(std::string_view topic, const common::Json& payload) {
  if (!is_stored_topic(topic) || !payload.is_object()) return false;
  common::Json message = payload;
  message["t"] = std::string(topic);
  const std::string text = common::write_sorted_compact(message);
  const std::lock_guard lock(current_mutex_);
  return current_ && current_->push(text);
}

common::Json Bridge::topic_message(std::string_view topic) const {
  std::string text;
  {
    const std::lock_guard lock(topics_mutex_);
    if (!topics_) return nullptr;
    const auto found = topics_->find(topic);
    if (found == topics_->end()) return nullptr;
    text = found->second;
  }
  // It passed the same strict reading when it came.
  auto parsed = common::parse_strict(text);
  return parsed ? std::move(*parsed) : common::Json(nullptr);
}

void Bridge::set_topic_watched(std::string_view topic, bool watched) {
  bool changed = false;
  {
    const std::lock_guard lock(watched_mutex_);
    if (watched) {
      changed = watched_.emplace(topic).second;
    } else if (const auto found = watched_.find(topic); found != watched_.end()) {
      watched_.erase(found);
      changed = true;
    }
  }
  if (!changed) return;
  const std::lock_guard lock(current_mutex_);
  if (current_) (void)current_->push(watch_message());
}

std::string Bridge::watch_message() const {
  common::Json topics = common::Json::array();
  {
    const std::lock_guard lock(watched_mutex_);
    for (const auto& topic : watched_) topics.push_back(topic);
  }
  return common::write_sorted_compact(common::Json{{"t", "watch"}, {"topics", std::move(topics)}});
}

void Bridge::make_current(std::shared_ptr<Outbox> outbox) {
  const std::lock_guard lock(current_mutex_);
  current_ = std::move(outbox);
}

void Bridge::receive(std::string_view line) {
  // The game's lines are relayed as it wrote them, once read by the strict rules: thousands
  // come each second, and only `t` decides where each goes.
  const auto screened = common::screen_strict(line, "t");
  if (!screened || !screened->is_object || !screened->member) return;
  const std::string& topic = *screened->member;
  if (topic != "chat" && topic != "optimization" && topic != "chat-media") return;
  std::string payload(common::trim_blanks(line));
  if (is_stored_topic(topic)) {
    const std::lock_guard lock(topics_mutex_);
    if (!topics_) topics_.emplace();
    (*topics_)[topic] = payload;
  }
  emit(topic, std::move(payload));
}

void Bridge::emit(std::string_view topic, std::string payload) {
  std::string event = std::string(event_prefix) + std::string(topic);
  // A chat message holds the whole conversation list: the newest one makes the others moot.
  if (topic == "chat") {
    host_.emit_state(event, std::move(payload));
  } else {
    host_.emit_event(event, std::move(payload));
  }
}

void Bridge::disconnected(const std::shared_ptr<Outbox>& outbox) {
  {
    const std::lock_guard lock(current_mutex_);
    if (current_ == outbox) current_.reset();
  }
  {
    const std::lock_guard lock(topics_mutex_);
    topics_.reset();
  }
  for (const char* topic : {"optimization", "chat"}) emit(topic, "null");
}

}  // namespace orvane::bridge
