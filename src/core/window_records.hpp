#pragma once
// The remembered state of each window ("windows.json"): where it was, how large, whether a
// tool window was open and whether it is pinned on top. Changes are made in memory and
// mark the store dirty; the saver thread and the quit paths write the file.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/json_read.hpp"

namespace orvane::core {

// Position of the outer frame and size of the inner area, physical pixels of the virtual
// desktop; none when never recorded.
struct Place {
  std::optional<std::int32_t> x, y;
  std::optional<std::uint32_t> w, h;
  bool open = false;    // a tool window to reopen at the next game launch
  bool pinned = false;  // kept always on top

  bool operator==(const Place&) const = default;
};

using PlaceMap = std::map<std::string, Place, std::less<>>;

// Reads the whole file content: an object of places keyed by window label (labels other
// than the launcher's own are kept). Throws `common::JsonReadError` on any wrong type.
[[nodiscard]] PlaceMap read_window_records(const common::Json& value);
// The pretty text the file holds: every record with its six members, null for an absent
// number; an empty store is "{}".
[[nodiscard]] std::string window_records_text(const PlaceMap& records);

class WindowRecords {
 public:
  using PathSource = std::function<common::Result<std::filesystem::path>()>;
  // `file` names "windows.json"; it is read once, on first use.
  explicit WindowRecords(PathSource file);

  // A copy of the label's record; the empty record when there is none.
  [[nodiscard]] Place find(std::string_view label);
  // Changes the label's record (created empty when missing) under the store's lock, then
  // marks the store dirty. `change` must not call back into the store.
  void update(std::string_view label, const std::function<void(Place&)>& change);

  // Writes the store when it changed since the last write. Serialising and writing happen
  // under one lock, so two writers never interleave and an older state never replaces a
  // newer one. Once a `final` save has begun, periodic saves write nothing more: the quit
  // paths write last. A failure is silent; the next change writes again.
  void save(bool final);

 private:
  void load_locked();

  PathSource file_;
  std::mutex mutex_;  // guards `loaded_` and `records_`
  bool loaded_ = false;
  PlaceMap records_;
  std::atomic<bool> dirty_{false};
  std::mutex write_mutex_;  // guards `finished_` and the file
  bool finished_ = false;
};

}  // namespace orvane::core
