#pragma once
// What the launcher keeps of the running game's bridge, shared by every connection and the
// windows: the linked connections, the newest of which (the current one) commands and watch
// messages go to, the last message of each stored topic, and the topics whose tool window is
// open. Each record has its own lock, held only for its update or copy; the only nesting is
// the linked connections, then the watched topics.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/outbox.hpp"
#include "common/json_read.hpp"
#include "core/host.hpp"

namespace orvane::bridge {

// The longest line the game may send, line feed included.
inline constexpr std::size_t max_line_bytes = 2 * 1024 * 1024;

class Bridge {
 public:
  // Events go to the windows through `host`, which must outlive the bridge's use.
  explicit Bridge(core::Host& host) : host_(host) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // `bridge_send`: a payload object for "chat" or "optimization" gets `t` set to the topic and
  // goes, compact with sorted members, to the current connection. True only when its outbox
  // took it; false for another topic, a payload that is not an object, or no game.
  bool send(std::string_view topic, const common::Json& payload);
  // `bridge_state`: a copy of the last stored message of the topic, or null.
  [[nodiscard]] common::Json topic_message(std::string_view topic) const;
  // A tool window opened (true) or went (false): when the watched set changed and a game is
  // current, it receives the new watch message.
  void set_topic_watched(std::string_view topic, bool watched);
  // {"t":"watch","topics":[...]} with the watched topics in ascending byte order.
  [[nodiscard]] std::string watch_message() const;

  // A connection passed the handshake: its outbox, already holding the watch message, becomes
  // the current one; the previous one stays linked (it is not closed) behind it.
  void make_current(std::shared_ptr<Outbox> outbox);
  // One later line of a connection, line feed included: a stored topic is kept and relayed,
  // "chat-media" relayed only, anything else ignored. A leading byte-order mark is no part of
  // the message.
  void receive(std::string_view line);
  // A connection that had passed the handshake ended. When it was the current one, the
  // stored messages go, both stored topics are raised with null, and the newest connection
  // still linked (if any) becomes current again and gets the watch message. A superseded one
  // only leaves the list: the current game's state stays.
  void disconnected(const std::shared_ptr<Outbox>& outbox);

 private:
  // Raises "bridge-" followed by the topic with `payload`.
  void emit(std::string_view topic, std::string payload);

  core::Host& host_;
  mutable std::mutex links_mutex_;
  // The connections through their handshake and not ended, oldest first: the last is current.
  std::vector<std::shared_ptr<Outbox>> links_;
  mutable std::mutex topics_mutex_;
  // Each stored topic's last message, as the game wrote it.
  std::optional<std::map<std::string, std::string, std::less<>>> topics_;
  mutable std::mutex watched_mutex_;
  std::set<std::string, std::less<>> watched_;
};

}  // namespace orvane::bridge
