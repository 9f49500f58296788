#include "install_record/record_store.hpp"

#include <system_error>

#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/regular_file.hpp"

namespace orvane::install_record {

common::Result<std::optional<InstallRecord>> load_install_record(const std::filesystem::path& path) {
  auto content = common::read_regular_file(path, install_json_max_bytes);
  if (!content) {
    // The read keeps the cause only as text: ask again whether the file or a folder on its
    // path is missing (a folder on the path that is a file counts as a missing folder).
    std::error_code error;
    (void)std::filesystem::status(path, error);
    if (common::is_missing(error) || error == std::errc::not_a_directory) return std::optional<InstallRecord>{};
    return common::fail(std::move(content).error());
  }
  auto record = common::read_document(content->bytes, read_install_record);
  if (!record) return common::fail(common::CommandError::json(std::move(record).error()));
  return std::optional<InstallRecord>(std::move(*record));
}

common::Expected<std::string, std::string> install_record_text(const InstallRecord& record) {
  const std::string root = record.root.string();
  if (common::utf8_lossy(root) != root) return common::Unexpected(std::string("root folder is not valid UTF-8"));
  std::string text = common::write_pretty(to_json(record));
  // A record the next load would refuse would lock the installation out of every command.
  if (text.size() > install_json_max_bytes)
    return common::Unexpected("record of " + std::to_string(text.size()) + " bytes, over the " +
                              std::to_string(install_json_max_bytes) + " that can be read back");
  return text;
}

common::Status save_install_record(const std::filesystem::path& path, const InstallRecord& record) {
  auto text = install_record_text(record);
  if (!text) return common::fail(common::CommandError::json(std::move(text).error()));
  return common::write_file_atomic(path, *text, {.create_parents = true});
}

}  // namespace orvane::install_record
