/*
 * Turns text from the page into an absolute path, testing the raw text for control characters
 * before a path is built.
 */
#include "installation/folder_argument.hpp"

#include "common/control_characters.hpp"

namespace orvane::installation {

common::Result<std::filesystem::path> folder_argument(std::string_view text) {
  if (common::has_control_character(text)) return common::fail_message(control_character_text);
  std::filesystem::path folder(text);
  if (!folder.is_absolute()) return common::fail_message(not_absolute_text);
  return folder;
}

}  // namespace orvane::installation
