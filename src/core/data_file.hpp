#pragma once
// Reading one of the launcher's own JSON files in the data folder, the lenient way its
// records are read: any failure (no data folder, no file, a read error, invalid content)
// is none, and the caller takes its defaults.

#include <filesystem>
#include <optional>
#include <utility>

#include "common/command_error.hpp"
#include "common/files.hpp"
#include "common/json_read.hpp"

namespace orvane::core {

template <class Reader>
[[nodiscard]] auto read_data_file(const common::Result<std::filesystem::path>& path, Reader read)
    -> std::optional<decltype(read(std::declval<const common::Json&>()))> {
  if (!path) return std::nullopt;
  const auto text = common::read_file(*path);
  if (!text) return std::nullopt;
  auto record = common::read_document(*text, read);
  if (!record) return std::nullopt;
  return std::move(*record);
}

}  // namespace orvane::core
