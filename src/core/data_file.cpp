/*
 * Reads a small record's bytes through the capped regular-file read and turns a path error or a
 * failed read into none.
 */
#include "core/data_file.hpp"

#include "common/regular_file.hpp"

namespace orvane::core {

std::optional<std::string> read_small_record(const common::Result<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  auto file = common::read_regular_file(*path, small_record_max_bytes);
  if (!file) return std::nullopt;
  return std::move(file->bytes);
}

}  // namespace orvane::core
