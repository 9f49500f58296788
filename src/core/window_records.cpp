/*
 * Holds window places in memory and moves them to and from a JSON file. The first call that needs
 * the records loads them through `load_locked`; `update` then edits the map and raises `dirty_`,
 * and `save` writes the whole map when that flag is up. `save` takes `write_mutex_` before
 * `mutex_` and releases `mutex_` before writing the file, so `find` and `update` do not wait for
 * that write.
 */
#include "core/window_records.hpp"

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "core/data_file.hpp"

namespace orvane::core {
namespace {

template <class Number>
common::OrderedJson number_or_null(const std::optional<Number>& value) {
  return value ? common::OrderedJson(*value) : common::OrderedJson(nullptr);
}

Place read_place(const common::Json& value) {
  const common::ObjectReader object(value, "window record");
  Place place;
  place.x = object.optional("x", common::read_i32);
  place.y = object.optional("y", common::read_i32);
  place.w = object.optional("w", common::read_u32);
  place.h = object.optional("h", common::read_u32);
  place.open = object.defaulted("open", common::read_bool, false);
  place.pinned = object.defaulted("pinned", common::read_bool, false);
  return place;
}

common::OrderedJson to_json(const Place& place) {
  common::OrderedJson json = common::OrderedJson::object();
  json["x"] = number_or_null(place.x);
  json["y"] = number_or_null(place.y);
  json["w"] = number_or_null(place.w);
  json["h"] = number_or_null(place.h);
  json["open"] = place.open;
  json["pinned"] = place.pinned;
  return json;
}

}  // namespace

PlaceMap read_window_records(const common::Json& value) {
  return common::read_map(value, "window records", read_place);
}

std::string window_records_text(const PlaceMap& records) {
  common::OrderedJson json = common::OrderedJson::object();
  for (const auto& [label, place] : records) json[label] = to_json(place);
  return common::write_pretty(json);
}

WindowRecords::WindowRecords(PathSource file) : file_(std::move(file)) {}

// The caller holds `mutex_`. `loaded_` is set before the read, so a read that yields nothing
// leaves the map empty and is not tried again.
void WindowRecords::load_locked() {
  if (loaded_) return;
  loaded_ = true;
  if (auto records = read_data_file(file_(), read_window_records)) records_ = std::move(*records);
}

Place WindowRecords::find(std::string_view label) {
  const std::lock_guard lock(mutex_);
  load_locked();
  const auto found = records_.find(label);
  return found == records_.end() ? Place{} : found->second;
}

void WindowRecords::update(std::string_view label, const std::function<void(Place&)>& change) {
  {
    const std::lock_guard lock(mutex_);
    load_locked();
    auto found = records_.find(label);
    if (found == records_.end()) found = records_.emplace(std::string(label), Place{}).first;
    change(found->second);
  }
  // Raised after the change: set earlier, a save could clear it, copy the records without the
  // change, and leave nothing to mark them unsaved.
  dirty_ = true;
}

void WindowRecords::save(bool final) {
  const std::lock_guard writing(write_mutex_);
  if (finished_ && !final) return;
  // Set even when nothing is dirty, so periodic saves stop from here on; another final save still
  // passes.
  if (final) finished_ = true;
  // Cleared before the records are copied, so an update that lands during the write raises it
  // again.
  if (!dirty_.exchange(false)) return;
  const auto path = file_();
  if (!path) return;
  std::string text;
  {
    const std::lock_guard lock(mutex_);
    load_locked();
    text = window_records_text(records_);
  }
  (void)common::write_file_atomic(*path, text, {.create_parents = true});
}

}  // namespace orvane::core
