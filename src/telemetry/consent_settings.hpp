#pragma once
// The player's answer to the anonymous-statistics question and the identifier under which
// this installation's statistics are sent: "settings.json" in the data folder. Every
// telemetry step reads it afresh at the moment it acts; nothing keeps the consent in memory.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/clock.hpp"
#include "common/command_error.hpp"
#include "common/json_read.hpp"

namespace orvane::telemetry {

// A positive answer counts only when given under this scope; every choice is saved with it.
inline constexpr std::uint32_t consent_scope = 2;

struct ConsentSettings {
  bool telemetry = false;
  std::string install_id;  // 32 bytes
  bool asked = false;
  std::uint32_t scope = 0;
  friend bool operator==(const ConsentSettings&, const ConsentSettings&) = default;
};

// "{nanoseconds}-{pid}-install" hashed: 32 lowercase hex digits.
[[nodiscard]] std::string new_telemetry_install_id(const common::WallClock& clock = common::system_wall_clock());

// The settings in `file_text` (none: no file), never failing: unreadable text (invalid JSON,
// a member of the wrong type or given twice) gives the defaults; an `install_id` that is
// not 32 bytes long is replaced by a new one; consent given under another scope reads as
// never asked.
[[nodiscard]] ConsentSettings read_consent_settings(const std::optional<std::string>& file_text,
                                                    const common::WallClock& clock = common::system_wall_clock());

// "settings.json" of the data folder, read as above; never writes. Anything but a regular
// file of at most `core::small_record_max_bytes` reads as no file, at once.
[[nodiscard]] ConsentSettings load_telemetry_settings();

// {telemetry, install_id, asked, scope}, in this order.
[[nodiscard]] common::OrderedJson to_json(const ConsentSettings& settings);

// The choice saved: telemetry `enabled`, asked, scope 2, and a new identifier when `reset`.
// The file is replaced through a temporary file (the data folder created first). Fails with
// the data-folder error or the io error, leaving the file as it was.
[[nodiscard]] common::Result<ConsentSettings> save_consent_choice(bool enabled, bool reset);

}  // namespace orvane::telemetry
