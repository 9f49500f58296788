#include "bridge/bridge.hpp"

#include <algorithm>
#include <iterator>

#include "common/json_write.hpp"
#include "common/text.hpp"

namespace orvane::bridge {
namespace {

constexpr std::string_view event_prefix = "bridge-";

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_stored_topic(std::string_view topic) { return topic == "chat" || topic == "optimization"; }

// The line as a window's JSON reader takes it: without a leading byte-order mark (which the
// strict reading would let pass) and without the blanks around. A second mark is left in
// place: the line is then refused.
std::string_view readable_text(std::string_view line) {
  if (line.starts_with(byte_order_mark)) line.remove_prefix(byte_order_mark.size());
  return common::trim_blanks(line);
}

}  // namespace

bool Bridge::send(std::string_view topic, const common::Json& payload) {
  if (!is_stored_topic(topic) || !payload.is_object()) return false;
  common::Json message = payload;
  message["t"] = std::string(topic);
  const std::string text = common::write_sorted_compact(message);
  const std::lock_guard lock(links_mutex_);
  return !links_.empty() && links_.back()->push(text);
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
  const std::lock_guard lock(links_mutex_);
  if (!links_.empty()) (void)links_.back()->push(watch_message());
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
  const std::lock_guard lock(links_mutex_);
  links_.push_back(std::move(outbox));
}

void Bridge::receive(std::string_view line) {
  // The game's lines are relayed as it wrote them, once read by the strict rules: thousands
  // come each second, and only `t` decides where each goes.
  const std::string_view text = readable_text(line);
  if (text.starts_with(byte_order_mark)) return;
  const auto screened = common::screen_strict(text, "t");
  if (!screened || !screened->is_object || !screened->member) return;
  const std::string& topic = *screened->member;
  if (topic != "chat" && topic != "optimization" && topic != "chat-media") return;
  std::string payload(text);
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
    const std::lock_guard lock(links_mutex_);
    const auto found = std::find(links_.begin(), links_.end(), outbox);
    if (found == links_.end()) return;
    const bool was_current = std::next(found) == links_.end();
    links_.erase(found);
    // A superseded game that leaves takes nothing with it: the windows keep following the
    // current one.
    if (!was_current) return;
    // The game linked before takes commands again; it missed the watch changes meanwhile.
    if (!links_.empty()) (void)links_.back()->push(watch_message());
  }
  {
    const std::lock_guard lock(topics_mutex_);
    topics_.reset();
  }
  for (const char* topic : {"optimization", "chat"}) emit(topic, "null");
}

}  // namespace orvane::bridge
