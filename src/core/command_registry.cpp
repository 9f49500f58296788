/*
 * Keeps command bodies by name, filled through `add` and looked up through `find`, and writes
 * results as JSON text.
 */
#include "core/command_registry.hpp"

#include <stdexcept>

#include "common/json_write.hpp"
#include "core/command_table.hpp"

namespace orvane::core {

void CommandRegistry::add(std::string_view name, CommandBody body) {
  if (find_command(name) == nullptr) throw std::logic_error("no such command in the table: " + std::string(name));
  // `emplace` keeps the first body when the name exists, so a duplicate would go unnoticed without
  // this check.
  if (!bodies_.emplace(std::string(name), std::move(body)).second)
    throw std::logic_error("command registered twice: " + std::string(name));
}

const CommandBody* CommandRegistry::find(std::string_view name) const {
  const auto found = bodies_.find(name);
  // Map nodes do not move, so the pointer survives later `add` calls.
  return found == bodies_.end() ? nullptr : &found->second;
}

std::string json_result(const common::OrderedJson& value) { return common::write_compact(value); }

common::Result<std::string> hub_document(common::Result<common::Json> document) {
  if (!document) return common::fail(std::move(document).error());
  return common::write_sorted_compact(*document);
}

}  // namespace orvane::core
